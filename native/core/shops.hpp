#pragma once
// The commodity market as the native client core knows it: per commodity, the dealers' shop
// rows as the server last gave them.
//
// - `shop_row`: one dealer's shop for one commodity. Offer rows are the dealers who sell
//   (`selling_amount` > 0: the player buys from them), order rows the dealers who buy
//   (`purchase_amount` > 0: the player sells to them). A row may be both.
// - `ShopModel`: the rows of one commodity. The core keeps one model per commodity for its
//   whole life and replaces its rows in place, so a card given a model once keeps seeing the
//   current rows; its changed signal runs after each replacement of its rows.
// - `ShopIndex`: a row of a model as a card's row signal delivers it: which model, which list
//   (offers or orders) and the 0-based position in it. `isValid()` is false for an index made
//   empty, past the end of its list, or for a list replaced since the index was made (the row
//   it named is gone then), so a tap that races an update does nothing.
// - `Shops()`: the models by commodity id; `Updated` runs once after every server answer that
//   carried the market (after every model's own changed signal). A reply without the market
//   leaves the models as they were.
//
// The client's own market: a tutorial stages a market of its own with `clear()` and `add()`
// (each row made with its setters and put in with `commit()`). From the `clear()` on, the
// market is the client's: the markets of later answers that do not load the market for a place
// (the state poll's) are left out, so the staged rows stay, until an answer that loads the
// market for the player's place (the login, a position update) replaces it as before.
//
// The market belongs to the core's state: it goes with the platform's reset, never with the
// game's full reset (the shell clears the signal's handlers itself).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "native/core/geo.hpp"
#include "native/core/signal.hpp"

namespace velmora2 {

struct shop_row {
    int commodity_id = 0;
    std::string owner_id;    // the dealer's profile id
    bool is_player = false;  // a real player rather than a dealer the game runs
    geo_point location;      // where the dealer stands
    double duration = 0;     // delivery time of a deal with this dealer, seconds
    std::int64_t selling_amount = 0;  // units the dealer offers to sell
    double selling_price = 0;         // the dealer's listed unit price when selling
    std::int64_t purchase_amount = 0; // units the dealer wants to buy
    double purchase_price = 0;        // the dealer's unit price when buying
    friend bool operator==(const shop_row&, const shop_row&) = default;
};

enum class shop_side { offer, order };

class ShopModel;
using ShopModelPtr = std::shared_ptr<const ShopModel>;

class ShopIndex {
public:
    ShopIndex() = default;
    ShopIndex(ShopModelPtr model, shop_side side, int row, std::uint64_t generation)
        : model_(std::move(model)), side_(side), row_(row), generation_(generation) {}

    bool isValid() const;
    // The model the row belongs to; null for an empty index.
    const ShopModelPtr& model() const { return model_; }
    shop_side side() const { return side_; }
    int row() const { return row_; }
    // The row; a default row for an index that is not valid.
    shop_row modelData() const;

private:
    ShopModelPtr model_;
    shop_side side_ = shop_side::offer;
    int row_ = -1;
    std::uint64_t generation_ = 0;
};

class ShopModel : public std::enable_shared_from_this<ShopModel> {
public:
    explicit ShopModel(int commodity_id) : commodity_id_(commodity_id) {}
    int getCommodityId() const { return commodity_id_; }
    // Every row of the commodity, in the server's order.
    const std::vector<shop_row>& rows() const { return rows_; }
    // The offer rows (dealers selling) and the order rows (dealers buying), in the server's order.
    const std::vector<shop_row>& offers() const { return offers_; }
    const std::vector<shop_row>& orders() const { return orders_; }
    // The index of a row of a list; not valid past its end.
    ShopIndex index(shop_side side, int row) const;
    // Counts the replacements of the rows.
    std::uint64_t generation() const { return generation_; }
    // Runs after every replacement of the rows.
    signal_proxy<> getChangedSignalProxy() const { return changed_.proxy(); }

    // --- the core's side ---
    void replace(std::vector<shop_row> rows);

private:
    int commodity_id_;
    std::vector<shop_row> rows_, offers_, orders_;
    std::uint64_t generation_ = 0;
    native_signal_source<> changed_;
};

class ShopsImpl;

// One row being made on the client (`Shops().add`): the setters fill it, `commit()` puts it at
// the end of its commodity's rows (that model's changed signal runs). A second commit does
// nothing.
class shop_entry {
public:
    shop_entry(ShopsImpl& shops, int commodity_id, std::string owner_id);
    shop_entry& setIsPlayer(bool is_player);
    shop_entry& setLocation(geo_point where);
    shop_entry& setDuration(double seconds);
    shop_entry& setSellingAmount(std::int64_t amount);
    shop_entry& setSellingPrice(double price);
    shop_entry& setPurchaseAmount(std::int64_t amount);
    shop_entry& setPurchasePrice(double price);
    void commit();
    const shop_row& row() const { return row_; }

private:
    ShopsImpl* shops_;
    shop_row row_;
    bool committed_ = false;
};

class ShopsImpl {
public:
    // The model of a commodity (made empty on first use; the same one every time).
    ShopModelPtr get(int commodity_id);
    // Runs after every replacement of the market.
    signal_proxy<> getUpdatedSignalProxy() const { return updated_.proxy(); }
    std::uint64_t update_count() const { return updates_; }

    // The client's own market (see above): every model emptied, then `Updated` runs once.
    void clear();
    shop_entry add(int commodity_id, std::string owner_id);
    // Whether the market is the client's own since a `clear()`.
    bool local() const { return local_; }

    // --- the core's side ---
    // A server answer's market: every commodity's rows are replaced (a commodity the answer
    // names no rows for is left empty), then `Updated` runs once. While the market is the
    // client's own, only an answer that loads the market for a place (`location_load`) does so.
    void replace(const std::vector<shop_row>& rows, bool location_load = true);

private:
    friend class shop_entry;
    std::shared_ptr<ShopModel> model(int commodity_id);
    std::map<int, std::shared_ptr<ShopModel>> models_;
    native_signal_source<> updated_;
    std::uint64_t updates_ = 0;
    bool local_ = false;
};
ShopsImpl& Shops();

}  // namespace velmora2
