#pragma once
// `velmora2.premium.FeaturesDatabase()`: the premium features sold for gold in the store's pro
// tools, in display order, loaded with the other databases (`native::load_databases`) from
//
//     premium_features.json  { "features": [ { "id", "class", "title", "description", "splash",
//                              "price", "tag", "required_level", "modifier", "duration" } ] }
//
// `id` names the feature (gift certificates name it as their `store_id`); `class` is the
// feature's scoped class name ("velmora2::premium::CashBoostFeature", ...), by which the store
// picks its purchase flow; `splash` the name of its icon under "ui/icons/premium_items/";
// `price` whole gold; `tag` "POPULAR", "LIMITED", "DEFAULT" or another text; `required_level` a
// level id from 1; `modifier` the factor a boost adds (1 for x2; 0 for the others); `duration`
// whole seconds a boost or protection runs (0 for the others). Texts may be empty; "tag",
// "modifier" and "duration" may be left out ("DEFAULT", 0, 0). A missing or malformed file is
// an error naming it; the database stays empty.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "native/core/holder.hpp"

namespace velmora2 {

struct premium_feature_record {
    std::string id;
    std::string class_name;
    std::string title;
    std::string description;
    std::string splash;
    std::int64_t price = 0;
    std::string tag = "DEFAULT";
    int required_level = 1;
    double modifier = 0;
    double duration = 0;
    friend bool operator==(const premium_feature_record&, const premium_feature_record&) = default;
};

// The native class of a feature, by its scoped name.
class PremiumFeatureClass {
public:
    explicit PremiumFeatureClass(std::string name) : name_(std::move(name)) {}
    const std::string& getScopedName() const { return name_; }

private:
    std::string name_;
};

class PremiumFeature {
public:
    explicit PremiumFeature(premium_feature_record r) : record_(std::move(r)), class_(record_.class_name) {}
    const std::string& getId() const { return record_.id; }
    const PremiumFeatureClass& getClass() const { return class_; }
    const std::string& getTitle() const { return record_.title; }
    const std::string& getDescription() const { return record_.description; }
    const std::string& getSplash() const { return record_.splash; }
    std::int64_t getPrice() const { return record_.price; }
    const std::string& getTag() const { return record_.tag; }
    int getRequiredLevel() const { return record_.required_level; }
    double getModifier() const { return record_.modifier; }
    double getDuration() const { return record_.duration; }
    const premium_feature_record& record() const { return record_; }

private:
    premium_feature_record record_;
    PremiumFeatureClass class_;
};
using PremiumFeaturePtr = holder<const PremiumFeature>;

namespace premium {

inline constexpr std::string_view cash_boost_class = "velmora2::premium::CashBoostFeature";
inline constexpr std::string_view respect_boost_class = "velmora2::premium::RespectBoostFeature";
inline constexpr std::string_view police_protection_class = "velmora2::premium::PoliceProtectionFeature";
inline constexpr std::string_view change_id_class = "velmora2::premium::ChangeIDFeature";
inline constexpr std::string_view change_avatar_class = "velmora2::premium::ChangeAvatarFeature";

class FeaturesDatabaseImpl {
public:
    // Every feature, in display order.
    const std::vector<PremiumFeaturePtr>& getFeatures() const { return features_; }
    // The feature of an id, or nothing.
    PremiumFeaturePtr find(std::string_view id) const;
    // The first feature of a class, or nothing.
    PremiumFeaturePtr find_class(std::string_view class_name) const;

    std::vector<PremiumFeaturePtr> features_;
};

const FeaturesDatabaseImpl& FeaturesDatabase();

}  // namespace premium

namespace native {
// Reads "premium_features.json" of `data_dir`; an error naming the file is appended to `errors`
// and the database stays empty.
void load_premium_features(const std::filesystem::path& data_dir, std::vector<std::string>& errors);
}  // namespace native

}  // namespace velmora2
