#pragma once
// The game's price button (`ui.PriceButton`): a caption above a currency icon and a price.

#include <cstdint>
#include <string>

#include "engine/core/connections.hpp"
#include "engine/widgets/button.hpp"

namespace velmora2::native {

class price_button : public engine::button {
public:
    const char* kind() const override { return "price_button"; }
    static const engine::widget_kind& registered_kind();

    void set_currency(std::string texture);
    const std::string& currency() const { return currency_; }
    void set_price(std::string price);
    const std::string& price() const { return price_; }
    void set_text(std::string text);
    const std::string& text() const { return text_; }
    void set_text_style(engine::text_style_ptr style);
    const engine::text_style_ptr& text_style() const { return style_; }
    // The game's own names for the caption and the price; a whole-number price shows as its digits.
    void setText(std::string text) { set_text(std::move(text)); }
    void setPrice(std::string price) { set_price(std::move(price)); }
    void setPrice(std::int64_t price) { set_price(std::to_string(price)); }
    void setCurrencyIcon(std::string texture) { set_currency(std::move(texture)); }

    // Shakes (a small sway, again and again) until stopped, to draw the eye.
    void startShaking();
    void stopShaking();
    bool shaking() const { return shaking_; }

    void describe(std::string& line) const override;

protected:
    engine::vec2 content_size() const override;

private:
    std::string currency_;
    std::string price_;
    std::string text_;
    engine::text_style_ptr style_;
    bool shaking_ = false;
    double shake_time_ = 0;
    engine::scoped_connection shake_frame_;
};

}  // namespace velmora2::native
