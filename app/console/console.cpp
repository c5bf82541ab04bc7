/*
 * Plays the player's part in a running game from lines of text: it finds widgets, taps and drags
 * them, answers editors and prompts, and moves the virtual clock. execute runs a plain line at
 * once, but gathers the lines of an if, while or define until the outermost end and then runs them
 * as one block. Blocks and defined commands go through run_lines, which takes nested blocks whole
 * and hands single lines to run_line for lookup and dispatch. The clock moves in frames of fixed
 * length, and most commands advance it after acting so that the game can respond. A failed command
 * prints an error and is counted, and the run goes on until quit or until the frame loop is asked
 * to stop.
 */
#include "app/console/console.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "app/console/screen_search.hpp"
#include "engine/adverts/offer_wall.hpp"
#include "engine/adverts/video_adverts.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/device/text_prompt.hpp"
#include "engine/core/log.hpp"
#include "engine/device/image_picker.hpp"
#include "engine/location/location_provider.hpp"
#include "engine/views/view_controller.hpp"
#include "engine/widgets/dump_text.hpp"
#include "engine/widgets/widget.hpp"
#include "game/scripts/ui/tutorial_check.hpp"
#include "game/scripts/ui/tutorial_overlays.hpp"
#include "game/scripts/velmora2/tutorial.hpp"
#include "game/scripts/ui/profile_bar.hpp"
#include "game/scripts/ui/status_panel.hpp"
#include "game/scripts/ui/window_frame.hpp"
#include "game/scripts/ui/choose_avatar.hpp"
#include "native/core/player.hpp"
#include "native/core/server_time.hpp"
#include "native/network/network.hpp"
#include "native/server/simulated_server.hpp"
#include "native/widgets/commodities.hpp"

namespace velmora_app {

namespace {

constexpr double frame_seconds = 1.0 / 60;
// What a tap or Back is followed by, so that answers come in; also the step of `settle`.
constexpr double settle_seconds = 0.5;
constexpr double longest_wait_seconds = 86400;
constexpr double default_await_seconds = 30;
constexpr double default_settle_seconds = 5;
// A runner's trip is world.json "runs"/"trip_seconds"; a chase on the way lengthens it.
constexpr double default_trips_seconds = 600;
// A `while` that still holds after this many rounds is given up: its body does not end it.
constexpr int most_rounds = 100;
// Commands of the input's own may call others; a deeper chain is taken for one calling itself.
constexpr int deepest_call = 16;
// The name `tap` takes for what a tutorial's finger shows.
constexpr std::string_view finger_name = "finger";

// Gives an empty string for text of blanks alone. The carriage return is among the blanks, so
// lines ending in CR LF leave no stray character on the last word.
std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// A command line split into its first word and the rest.
struct command_line {
    std::string name;
    std::string argument;
};

// Expects a line already trimmed: a leading blank would give an empty name. Blanks between the two
// parts are dropped, so "wait   5" gives "wait" and "5", while blanks inside the argument stay as
// typed.
command_line split(const std::string& line) {
    auto space = line.find_first_of(" \t");
    if (space == std::string::npos) return {line, {}};
    return {line.substr(0, space), trim(std::string_view(line).substr(space + 1))};
}

// A decimal number: an optional sign, digits with an optional point, an optional exponent;
// nothing else (no hexadecimal, no inf or nan). One too small for a double is 0 (a subnormal
// one is itself); one too large is none.
std::optional<double> decimal_number(std::string_view text) {
    // The form is checked by hand before from_chars sees the text, because from_chars would also
    // take "inf" and "nan" and would stop quietly at trailing characters. The index i runs through
    // sign, digits, point and exponent, and must end at the end of the text.
    std::size_t i = 0;
    auto digits = [&] {
        const auto from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const auto mantissa_from = i;
    auto whole = digits();
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        fraction = digits();
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (whole + fraction == 0) return std::nullopt;
    const auto mantissa = text.substr(mantissa_from, i - mantissa_from);
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const auto from = i;
        if (digits() == 0) return std::nullopt;
        // The exponent is capped at 100000 so that a long row of digits cannot overflow it. It
        // serves only to tell too large from too small further down; the value itself comes from
        // from_chars.
        for (auto d : text.substr(from, i - from)) exponent = std::min(exponent * 10 + (d - '0'), 100000L);
        if (negative) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;
    double v = 0;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);  // from_chars takes no plus sign
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
    // from_chars reports the same error for too large and too small and leaves v untouched, so the
    // direction has to be worked out from the text.
    if (ec == std::errc::result_out_of_range) {
        // The order of magnitude says which end it fell off: the first digit that is not 0.
        const auto lead = mantissa.find_first_not_of("0.");
        // A mantissa of zeros alone is zero whatever its exponent says, so "0e999" must not count
        // as too large.
        if (lead == std::string_view::npos) return 0.0;
        const auto point = std::min(mantissa.find('.'), mantissa.size());
        // The power of ten of the first nonzero digit. For "123e400" that digit is at 0 and the
        // point counts as at 3, so 400 + 2 = 402, too large. For "0.001e-400" it is at 4 and the
        // point at 1, so -400 - 3 = -403, which becomes zero.
        const long magnitude = exponent + (lead < point ? static_cast<long>(point - lead) - 1 : -static_cast<long>(lead - point));
        if (magnitude > 0) return std::nullopt;
        return text[0] == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A whole decimal number: an optional sign and digits, nothing else. One beyond the 64-bit whole
// numbers is none, never the nearest of them.
std::optional<std::int64_t> whole_number(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);  // from_chars takes no plus sign
    // A lone "+" is empty by now and gives none, as does an empty argument.
    if (text.empty() || text[0] == '+') return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The seconds of an optional last word: "<rest> [seconds]". A last word that is a number is the
// bound; a name ending in a number is given with its bound after it.
struct bounded {
    // What stands before the bound, or the whole argument when its last word is no number.
    std::string rest;
    std::optional<double> seconds;
};

// "Level 3 10" gives "Level 3" with 10, but "Level 3" alone gives "Level" with 3, so a name ending
// in a number needs its bound spelled out. A lone number leaves the rest empty, which the callers
// refuse. pinch uses the same split for its factor.
bounded with_bound(const std::string& argument) {
    auto space = argument.find_last_of(" \t");
    if (space == std::string::npos) {
        if (auto v = decimal_number(argument)) return {{}, v};
        return {argument, std::nullopt};
    }
    if (auto v = decimal_number(argument.substr(space + 1))) return {trim(std::string_view(argument).substr(0, space)), v};
    return {argument, std::nullopt};
}

// "[not] <name>": the name, and whether the condition is its absence.
struct condition {
    std::string name;
    bool negated = false;
};

// The blank after "not" is required, so a widget called "nothing" is still found by its name, and
// a lone "not" is itself taken as a name.
condition condition_of(const std::string& argument) {
    if (argument.starts_with("not ") || argument.starts_with("not\t")) return {trim(std::string_view(argument).substr(4)), true};
    return {argument, false};
}

// Comparing the two flags flips the answer for a negated condition: a widget that shows (true)
// under "not" (true) gives false.
bool holds(const condition& c) { return shows(c.name) != c.negated; }

bool opens_block(const std::string& name) { return name == "if" || name == "while" || name == "define"; }

// The index of the `end` closing the block opened at `from`, or npos.
std::size_t block_end(std::span<const std::string> lines, std::size_t from) {
    // `from` must be the line that opens the block, which raises the depth to 1. For if, while,
    // end, end the depth goes 1, 2, 1, 0, so the second end is the one returned.
    int open = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const auto name = split(lines[i]).name;
        if (opens_block(name)) ++open;
        else if (name == "end" && --open == 0) return i;
    }
    return std::string::npos;
}

// The index of the `else` of an if's body at its own depth, or npos.
std::size_t else_of(std::span<const std::string> body) {
    // The body comes without its own if and end, so depth 0 is the level of that if. An else
    // inside a nested if is met at depth 1 or more and passed over.
    int open = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto name = split(body[i]).name;
        if (opens_block(name)) ++open;
        else if (name == "end") --open;
        else if (name == "else" && open == 0) return i;
    }
    return std::string::npos;
}

// Queued requests count as well as the running one; between two requests the queue alone may show
// that answers are still to come.
bool request_waiting() { return velmora2::native::network::has_running_request() || velmora2::native::network::queued_count() > 0; }

// Half a second at a time until no request waits for its answer, at most `limit` seconds.
void settle_network(double limit) {
    // Waiting is tested before each step, so nothing passes when no request is out. The limit is
    // rounded up to whole steps: 5 s allows ten, 0.7 s allows two and so up to 1 s.
    for (double waited = 0; waited < limit && request_waiting() && !engine::frames().stop_requested(); waited += settle_seconds)
        console::advance(settle_seconds);
}

// Whether some runner is on a deal whose end the server clock has not reached yet.
bool runner_on_its_way() {
    // Without a player nobody counts as on the way, and a null or idle runner is skipped. Progress
    // is measured against the server's clock, where 1 means the trip's end is reached.
    auto player = velmora2::Player_GetInstance();
    if (!player) return false;
    const double now = velmora2::server_time();
    for (int i = 0; i < player->getCouriersCount(); ++i)
        if (auto r = player->getCourierAt(i); r && r->isBusy() && r->getProgressValue(now) < 1) return true;
    return false;
}

// Frame by frame until `done` holds or `limit` seconds have passed; answers whether it held.
template <class Pred>
bool advance_until(Pred done, double limit) {
    // The small amount taken off keeps rounding errors from adding a frame: should 30 s come out
    // as 1800.0000000001 frames, it still gives 1800. A true fraction of a frame is rounded up.
    const int frames = static_cast<int>(std::ceil(limit / frame_seconds - 1e-9));
    for (int i = 0;; ++i) {
        // The condition is tested before the first frame and again after the last, so a limit of 0
        // tests it once without moving the clock, and an answer arriving on the very last frame
        // still counts.
        if (done()) return true;
        if (i >= frames || engine::frames().stop_requested()) return false;
        engine::frames().tick(frame_seconds);
    }
}

// to_string writes six decimals. For 30 the text goes "30.000000", "30.", "30"; the point stops
// the zeros of a whole number such as 100 from being eaten. 0.5 ends as "0.5 s".
std::string seconds_text(double s) {
    std::string t = std::to_string(s);
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t + " s";
}

}  // namespace

// Splits at commas and trims each part. An empty part is kept and then fails as a number, so
// "1,2," is refused rather than read as two values. Without a third part the accuracy is 0.
std::optional<engine::location> parse_location(const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        auto comma = text.find(',', from);
        parts.push_back(trim(std::string_view(text).substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    std::vector<double> numbers;
    for (const auto& part : parts) {
        auto v = decimal_number(part);
        if (!v) return std::nullopt;
        numbers.push_back(*v);
    }
    double lat = numbers[0], lon = numbers[1], accuracy = numbers.size() > 2 ? numbers[2] : 0;
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180 || accuracy < 0) return std::nullopt;
    return engine::location{lat, lon, true, accuracy};
}

// The text ends in a newline even when the dump is empty, so whatever is printed next starts on
// its own line.
std::string screen() {
    std::string s = engine::views().screen_dump();
    if (s.empty() || s.back() != '\n') s += '\n';
    return s;
}

void console::advance(double seconds) {
    // Rounded up to whole frames with the same allowance for rounding errors as in advance_until:
    // 0.5 s is 30 frames, 0.01 s is one, and 0 is none. A stop request ends the loop early, so
    // callers cannot count on the full time having passed.
    int frames = int(std::ceil(seconds / frame_seconds - 1e-9));
    for (int i = 0; i < frames && !engine::frames().stop_requested(); ++i) engine::frames().tick(frame_seconds);
}

// --- the commands ---

// What the commands work on, and the table of them.
struct console::state {
    state(std::ostream& o, std::shared_ptr<velmora2::native::simulated_server> s, store_answers* a)
        : out(o), server(std::move(s)), store(a) {}

    // Held by reference, so the stream must outlive the console.
    std::ostream& out;
    std::shared_ptr<velmora2::native::simulated_server> server;  // for `raise`; none: refused
    // A plain pointer that the console does not own; the object behind it must stay alive as long
    // as purchase can be called.
    store_answers* store;  // for `purchase`; none: refused
    // Raised once for each error printed, and read from outside through console::failures.
    int failures = 0;
    bool quit = false;
    // The lines of a block being read (from its `if`, `while` or `define` to its `end`), and how
    // many blocks are open in them.
    std::vector<std::string> pending;
    int open = 0;
    // The commands the input defined, by name: their lines.
    std::map<std::string, std::vector<std::string>, std::less<>> defined;
    // How many defined commands are running inside one another at this moment, not how many have
    // been run.
    int calls = 0;

    using handler = void (state::*)(const std::string& argument);
    // One row of the command table. The three texts are views, so what they point at must live as
    // long as the table: string literals, or the static help strings built beside it.
    struct command {
        std::string_view name;
        std::string_view arguments;
        std::string_view help;
        handler run;
    };
    static std::span<const command> commands();
    static const command* command_named(std::string_view name);

    // Tested between lines and between rounds of a while, so that a quit inside a nested block
    // also stops what surrounds it.
    bool over() const { return quit || engine::frames().stop_requested(); }

    // One line "error: ..." and the game goes on.
    void error(const std::string& text) {
        out << "error: " << text << "\n";
        ++failures;
    }

    void run_line(const std::string& line);
    void run_lines(std::span<const std::string> lines);
    void run_block(std::span<const std::string> block);

    void help(const std::string& argument);
    void tap(const std::string& argument);
    void follow_finger();
    void seek(const std::string& argument);
    void await(const std::string& argument);
    void deal(const std::string& argument);
    void price(const std::string& argument);
    void type(const std::string& argument);
    void back(const std::string& argument);
    void wait(const std::string& argument);
    void settle(const std::string& argument);
    void trips(const std::string& argument);
    void move(const std::string& argument);
    void walk(const std::string& argument);
    void show_screen(const std::string& argument);
    void log(const std::string& argument);
    void background(const std::string& argument);
    void foreground(const std::string& argument);
    void raise(const std::string& argument);
    void tutorial(const std::string& argument);
    void grant(const std::string& argument);
    void loan(const std::string& argument);
    void avatar(const std::string& argument);
    void purchase(const std::string& argument);
    void video(const std::string& argument);
    void offerwall(const std::string& argument);
    void gallery(const std::string& argument);
    void drag(const std::string& argument);
    void pinch(const std::string& argument);
    void stray_block_word(const std::string& argument);
    void end_run(const std::string& argument);
};

std::span<const console::state::command> console::state::commands() {
    // `if`, `while` and `define` open a block the console reads up to its `end`; their handler
    // is reached only by an `else` or `end` outside of one. The conditions `raise` takes are the
    // server's own list, so a new one shows in the help as soon as the server knows it.
    static const std::string raise_help =
        "the simulated game server shows a condition at its next answer (" + velmora2::native::raised_condition_names() + ")";
    static const std::string grant_help = "the simulated game server grants the player a boost (" +
                                          velmora2::native::granted_boost_names() +
                                          ") for that many seconds (default 60), then the answers are waited for";
    // Rows appear in the help in this order. A new command needs its row here besides its handler,
    // and a new word that opens a block must also be known to opens_block, or its lines would run
    // one by one instead of being gathered.
    static const command table[] = {
        {"tap", "<name or text>",
         "taps the widget with that child name or showing that text, or a map pin: pin:<dealer>, deal:<runner>, "
         "quest:<id>; parent/name below another, name* the first starting so; tap finger does what a tutorial's "
         "finger shows (its tap, or its swipe)",
         &state::tap},
        {"seek", "<name>", "drags the map, as a finger would, until a tap reaches that pin", &state::seek},
        {"await", "[not] <name or text> [seconds]",
         "advances the clock frame by frame until that widget shows and takes taps, or a view by that name is open "
         "(with not: until it is gone); at most 30 s unless told",
         &state::await},
        {"deal", "<amount>|cancel", "ends the open deal editor with OK at that amount, or cancels it", &state::deal},
        {"price", "<amount>|cancel", "ends the open own-price editor with OK at that price, or cancels it", &state::price},
        {"type", "<text>",
         "types the text into the field being edited (the device's text prompt a tapped field opened) and ends the "
         "edit with OK",
         &state::type},
        {"back", "", "the device's Back key", &state::back},
        {"wait", "<seconds>", "advances the virtual clock by that many seconds (0 to 86400)", &state::wait},
        {"settle", "[seconds]", "advances the clock half a second at a time while a request waits for its answer (at most 5 s)",
         &state::settle},
        {"trips", "[seconds]", "advances the clock frame by frame until no runner is on its way (at most 600 s)", &state::trips},
        {"move", "<lat>,<lon>[,<metres>]", "the device reports that location (with that accuracy), then the answers are waited for",
         &state::move},
        {"walk", "<north>,<east>", "the device reports the location that many degrees north and east of its last one", &state::walk},
        {"screen", "[title]", "prints the screen, after a line \"== title\" when one is given", &state::show_screen},
        {"log", "", "prints the log recorded since the start, after a line \"== log\"", &state::log},
        {"background", "", "the app moves to the background (the device's home key)", &state::background},
        {"foreground", "", "the app comes back to the foreground", &state::foreground},
        {"raise", "<condition>", raise_help, &state::raise},
        {"tutorial", "[check|offer <name>]",
         "prints the tutorial machine's state, the player's trigger, the touch filter and what a touch inside it "
         "reaches, each finger with what a tap at its tip reaches (tap that name), and the tutorials the server "
         "has as finished; check starts the developer's tutorial check; offer makes the server name that tutorial "
         "as the player's trigger",
         &state::tutorial},
        {"grant", "<boost> [seconds]", grant_help, &state::grant},
        {"loan", "", "opens the loan shark's window from the side menu, as its entry would", &state::loan},
        {"avatar", "", "opens the avatar change as the store does; the id it ends with is logged", &state::avatar},
        {"purchase", "accept|decline|fail [reason]",
         "how the platform store answers the next purchase (on the frame after it is asked): bought (the default), "
         "declined by the player, or failed with the store's error text",
         &state::purchase},
        {"video", "watch|skip|none|some",
         "ends the rewarded video that plays, watched to its end (the advert network grants the server its gold first) "
         "or skipped; none: no advert is there any more; some: adverts are there again",
         &state::video},
        {"offerwall", "<points>",
         "the player completes an offer on the open offer wall: the advertiser grants the server its gold and the wall "
         "calls the game back",
         &state::offerwall},
        {"gallery", "[<number>|<name>|none]",
         "lists the pictures of the device's gallery, or picks the one the player taps when it opens next (none: closes it)",
         &state::gallery},
        {"drag", "<name or text> <dx>,<dy>", "a finger from the widget's centre that far across the screen (fractions)",
         &state::drag},
        {"pinch", "<name or text> <factor>", "two fingers about the widget's centre, spreading by that factor (0.1 to 10)",
         &state::pinch},
        {"if", "[not] <name or text>", "runs the lines up to its else or end when that shows (as await sees it)",
         &state::stray_block_word},
        {"else", "", "the lines of an if up to its end, run when it did not hold", &state::stray_block_word},
        {"while", "[not] <name or text>", "runs the lines up to its end again and again while that shows (at most 100 rounds)",
         &state::stray_block_word},
        {"define", "<command>", "the lines up to its end become a command of that name", &state::stray_block_word},
        {"end", "", "ends an if, while or define", &state::stray_block_word},
        {"help", "", "lists the commands", &state::help},
        {"quit", "", "ends the run (so does the end of the input)", &state::end_run},
    };
    return table;
}

// Matches the whole name, upper and lower case told apart; null for an unknown one. define also
// uses it, to keep the input from taking a built-in name.
const console::state::command* console::state::command_named(std::string_view name) {
    for (const auto& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

void console::state::run_line(const std::string& line) {
    // The built-in table is asked first, then the commands the input defined. A defined command
    // takes no arguments: whatever follows its name is ignored.
    const auto [name, argument] = split(line);
    if (auto* c = command_named(name)) {
        (this->*(c->run))(argument);
    } else if (auto it = defined.find(name); it != defined.end()) {
        // With a limit of 16, sixteen calls may be running inside one another and the next is
        // refused. Without this, a command that calls itself would recurse until the stack ran
        // out.
        if (calls >= deepest_call) return error("'" + name + "' calls commands " + std::to_string(deepest_call) + " deep");
        ++calls;
        const auto lines = it->second;  // a definition may replace itself while it runs
        run_lines(lines);
        --calls;
    } else {
        error("unknown command '" + name + "' (help lists the commands)");
    }
}

void console::state::run_lines(std::span<const std::string> lines) {
    // A nested block is taken whole, and the index jumps to the line after its end. An error in
    // one line does not stop the ones after it; quit or a stop request does.
    for (std::size_t i = 0; i < lines.size() && !over();) {
        if (!opens_block(split(lines[i]).name)) {
            run_line(lines[i++]);
            continue;
        }
        const auto end = block_end(lines, i);
        // Without an end there is no telling where the block stops, so the remaining lines are
        // dropped rather than run outside their condition.
        if (end == std::string::npos) return error("'" + lines[i] + "' has no end");
        run_block(lines.subspan(i, end - i + 1));
        i = end + 1;
    }
}

void console::state::run_block(std::span<const std::string> block) {
    const auto [word, argument] = split(block.front());
    // Drops the opening line and the end. The block must hold at least those two lines, or the
    // size would wrap around; the callers pass blocks that reach from the opener to its end.
    const auto body = block.subspan(1, block.size() - 2);
    if (word == "define") {
        // A name of several words could not be called, since run_line looks up the first word
        // alone. Defining a name a second time replaces the earlier lines.
        if (argument.empty() || argument.find_first_of(" \t") != std::string::npos || command_named(argument))
            return error("define needs a one-word name that is not a command already, got '" + argument + "'");
        // The lines are copied, because the body is a view of a block that goes away once it has
        // run.
        defined[argument] = std::vector<std::string>(body.begin(), body.end());
        return;
    }
    const auto c = condition_of(argument);
    if (c.name.empty()) return error(word + " needs the name or text of a widget");
    if (word == "if") {
        const auto split_at = else_of(body);
        // Without an else, split_at is npos, the largest size, and min cuts it down to the whole
        // body. A second else at the same depth stays in the else part and is reported as a stray
        // word when reached.
        if (holds(c)) run_lines(body.subspan(0, std::min(split_at, body.size())));
        else if (split_at != std::string::npos) run_lines(body.subspan(split_at + 1));
        return;
    }
    // The condition is tested afresh before each round, so the body may run no times at all. A
    // hundred rounds may run; the error comes when the condition holds at the test after them.
    // Leaving on over() matters because run_lines does nothing by then and the condition could not
    // change.
    for (int round = 0; holds(c); ++round) {
        if (round == most_rounds)
            return error("while '" + argument + "' still holds after " + std::to_string(most_rounds) + " rounds");
        run_lines(body);
        if (over()) return;
    }
}

void console::state::help(const std::string&) {
    std::size_t width = 0;
    // The widest name with its arguments sets the column. One is added for the blank even where
    // there are no arguments, so no usage is longer than width and the padding below is at least
    // two blanks.
    for (const auto& c : commands()) width = std::max(width, c.name.size() + 1 + c.arguments.size());
    out << "commands (one a line; blank lines and lines starting with # are skipped):\n";
    for (const auto& c : commands()) {
        std::string usage = std::string(c.name) + (c.arguments.empty() ? "" : " " + std::string(c.arguments));
        out << "  " << usage << std::string(width + 2 - usage.size(), ' ') << c.help << "\n";
    }
    // These names did not go into the width and may be longer than the column, where the
    // subtraction would wrap around to a huge count; such a name gets a single blank.
    for (const auto& entry : defined)
        out << "  " << entry.first << std::string(entry.first.size() < width + 2 ? width + 2 - entry.first.size() : 1, ' ')
            << "defined by the input\n";
}

void console::state::tap(const std::string& argument) {
    // An empty name would match the first widget without one.
    if (argument.empty()) return error("tap needs the name or text of a widget");
    if (argument == finger_name) return follow_finger();
    // Three stages, each with its own error: the widget is found, a tap at its place would land on
    // it, and the tap is really taken. The clock moves on only after the third, so a refused tap
    // costs no game time.
    auto f = find_widget(argument);
    if (!f.widget) {
        error("no widget named or showing '" + argument + "' on screen");
    } else if (!tap_lands_on(f)) {
        error("a tap on '" + argument + "' would not reach it: it is covered, out of the screen or takes no taps now" +
              (argument.starts_with("pin:") || argument.starts_with("deal:") || argument.starts_with("quest:")
                   ? " (seek brings a pin into view)"
                   : ""));
    } else if (!engine::views().tap(f.widget->screen_rect().center() + f.shift)) {
        error("the tap on '" + argument + "' reached nothing that takes touches");
    } else {
        advance(settle_seconds);
    }
}

void console::state::follow_finger() {
    // A tutorial's finger over a window: its tap or its swipe, as the player would make it.
    if (auto g = ui::shown_pointing_gesture()) {
        // A swipe counts as taken whatever the drag does, since the comma expression yields true;
        // a tap counts only if the views report that something took it.
        const bool taken = g->swipe ? (engine::views().drag(g->from, g->to, 8), true) : engine::views().tap(g->from);
        if (!taken) return error("the finger points at nothing that takes touches");
        advance(settle_seconds);
        return;
    }
    // Else a finger a widget shows itself (a card's guided gesture): a tap on what it stands on.
    auto f = find_widget(std::string(finger_name));
    if (!f.widget) return error("no finger on screen");
    // The or stops at the first failure, so no touch is sent when the check says that it would not
    // land.
    if (!tap_lands_on(f) || !engine::views().tap(f.widget->screen_rect().center() + f.shift))
        return error("a tap on the finger would not reach what it points at");
    advance(settle_seconds);
}

void console::state::seek(const std::string& argument) {
    if (argument.empty()) return error("seek needs the name of a pin");
    auto f = find_widget(argument);
    if (!f.widget) return error("no widget named or showing '" + argument + "' on screen");
    // An empty text from drag_map_to means the pin is in reach; anything else is the reason, which
    // goes into the message.
    if (auto why = drag_map_to(f); !why.empty()) error("cannot bring '" + argument + "' into reach: " + why);
}

void console::state::await(const std::string& argument) {
    // The bound comes off the end first, then the "not" off the front: "not Loading 10" becomes
    // "not Loading" with 10, then the name Loading negated. A lone "10" leaves no name and is
    // refused.
    const auto [rest, bound] = with_bound(argument);
    const auto c = condition_of(rest);
    const double limit = bound.value_or(default_await_seconds);
    if (c.name.empty() || limit < 0 || limit > longest_wait_seconds)
        return error("await needs [not] <name or text> [seconds from 0 to 86400], got '" + argument + "'");
    if (!advance_until([&c] { return holds(c); }, limit))
        error("'" + c.name + (c.negated ? "' still shows after " : "' did not show within ") + seconds_text(limit));
}

void console::state::price(const std::string& argument) {
    // Read before "cancel" is looked at, which does no harm: that word is no number and simply
    // leaves the amount empty. The amount is judged only once an editor is open and the word is
    // not cancel.
    const auto amount = whole_number(argument);
    auto* editor = open_price_editor();
    if (!editor) {
        error("no price editor is open");
    } else if (argument == "cancel") {
        editor->finish(velmora2::native::price_editor::RESULT_CANCEL);
        advance(settle_seconds);
    } else if (!amount || *amount < 0) {
        error("price needs an amount from 0 to " + std::to_string(std::numeric_limits<std::int64_t>::max()) + " or 'cancel', got '" +
              argument + "'");
    } else {
        // The price has to be in the editor before finish closes it with OK.
        editor->set_price(*amount);
        editor->finish(velmora2::native::price_editor::RESULT_OK);
        advance(settle_seconds);
        // Half a second has already passed, so up to 4.5 s more make the 5 s in total that settle
        // also allows by default. Cancelling skips this wait.
        settle_network(default_settle_seconds - settle_seconds);
    }
}

void console::state::deal(const std::string& argument) {
    const auto amount = whole_number(argument);
    auto* editor = open_deal_editor();
    if (!editor) {
        error("no deal editor is open");
    } else if (argument == "cancel") {
        editor->finish(velmora2::native::deal_editor::RESULT_CANCEL);
        advance(settle_seconds);
    } else if (!amount || *amount < 1) {
        // The smallest deal is 1, unlike an own price, which may be 0. Zero, negative, fractional
        // and too large amounts all end here with the editor left open, so a later line can try
        // again.
        error("deal needs an amount from 1 to " + std::to_string(std::numeric_limits<std::int64_t>::max()) + " or 'cancel', got '" +
              argument + "'");
    } else {
        editor->set_amount(*amount);
        editor->finish(velmora2::native::deal_editor::RESULT_OK);
        advance(settle_seconds);
        settle_network(default_settle_seconds - settle_seconds);
    }
}

void console::state::type(const std::string& argument) {
    auto& prompt = engine::text_prompt();
    // The prompt belongs to the field a tap opened, so a tap must come first. The text goes in
    // with its inner blanks kept and the outer ones trimmed; an empty argument answers with empty
    // text.
    if (!prompt.is_open()) return error("no text field is being edited (tap one first)");
    prompt.answer(argument);
    advance(settle_seconds);
    settle_network(default_settle_seconds - settle_seconds);
}

void console::state::back(const std::string&) {
    engine::views().back();
    advance(settle_seconds);
}

void console::state::wait(const std::string& argument) {
    auto seconds = decimal_number(argument);
    // The upper bound also keeps the frame count small enough for an int: 86400 s at 60 frames a
    // second is 5184000.
    if (!seconds || *seconds < 0 || *seconds > longest_wait_seconds)
        return error("wait needs a number of seconds from 0 to 86400, got '" + argument + "'");
    advance(*seconds);
}

void console::state::settle(const std::string& argument) {
    // A missing argument means the default, but one that is there and not a number is an error and
    // not replaced by it.
    auto limit = argument.empty() ? std::optional<double>(default_settle_seconds) : decimal_number(argument);
    if (!limit || *limit < 0 || *limit > longest_wait_seconds)
        return error("settle needs a number of seconds from 0 to 86400, got '" + argument + "'");
    settle_network(*limit);
}

void console::state::trips(const std::string& argument) {
    auto limit = argument.empty() ? std::optional<double>(default_trips_seconds) : decimal_number(argument);
    if (!limit || *limit < 0 || *limit > longest_wait_seconds)
        return error("trips needs a number of seconds from 0 to 86400, got '" + argument + "'");
    // Ends at once when no runner is out, and also when there is no player yet. A request still
    // waiting does not hold it up; settle is the command for that.
    if (!advance_until([] { return !runner_on_its_way(); }, *limit))
        error("runners are still on their way after " + seconds_text(*limit));
}

void console::state::move(const std::string& argument) {
    // The parser has already checked the ranges, so a refused location leaves the reported one as
    // it was.
    auto where = parse_location(argument);
    if (!where) return error("move needs <lat>,<lon>[,<accuracy in metres>], got '" + argument + "'");
    engine::locations().report_location(*where);
    advance(settle_seconds);
    settle_network(default_settle_seconds - settle_seconds);
}

void console::state::walk(const std::string& argument) {
    // Without a comma both numbers become none and the shared message below covers it, as it does
    // a part that is not a number.
    const auto comma = argument.find(',');
    auto north = comma == std::string::npos ? std::nullopt : decimal_number(trim(std::string_view(argument).substr(0, comma)));
    auto east = comma == std::string::npos ? std::nullopt : decimal_number(trim(std::string_view(argument).substr(comma + 1)));
    auto here = engine::locations().current();
    if (!north || !east) return error("walk needs <north>,<east> in degrees, got '" + argument + "'");
    // The step is added to the last known location, whose accuracy carries over. From 52.5,13.4
    // the argument "0.001,-0.002" leads to 52.501,13.398.
    here.latitude += *north;
    here.longitude += *east;
    here.valid = true;
    // A step over the edge is refused and not wrapped round: 179.9 east plus 0.2 is an error, and
    // nothing is reported.
    if (std::fabs(here.latitude) > 90 || std::fabs(here.longitude) > 180)
        return error("walk '" + argument + "' leads off the globe's coordinates");
    engine::locations().report_location(here);
    advance(settle_seconds);
    settle_network(default_settle_seconds - settle_seconds);
}

void console::state::show_screen(const std::string& title) {
    if (!title.empty()) out << "== " << title << "\n";
    out << screen();
}

void console::state::log(const std::string&) {
    out << "== log\n";
    for (const auto& e : engine::logs().entries()) out << engine::log_level_name(e.level) << ": " << e.text << "\n";
}

void console::state::background(const std::string&) {
    engine::views().enter_background();
    advance(settle_seconds);
}

void console::state::foreground(const std::string&) {
    engine::views().enter_foreground();
    advance(settle_seconds);
}

void console::state::raise(const std::string& argument) {
    auto condition = velmora2::native::raised_condition_named(argument);
    // A run without the simulated server gets the same message as an unknown condition. On success
    // the clock does not move, so the effect waits for whatever makes the game ask next.
    if (!server || !condition) {
        error("raise needs one of " + velmora2::native::raised_condition_names() + "; got '" + argument + "'");
    } else {
        server->raise(*condition);
    }
}

void console::state::tutorial(const std::string& argument) {
    if (argument == "check") {
        if (!ui::tutorial_check::start()) return error("the tutorial check needs the main screen and no tutorial running");
        advance(settle_seconds);
        return;
    }
    if (argument.starts_with("offer")) {
        // The name is what follows the five letters of "offer". A lone "offer" passes an empty
        // name on and leaves the refusal to the server, whose reason is printed.
        const std::string name = trim(std::string_view(argument).substr(5));
        if (!server) return error("offer needs the simulated game server");
        if (auto why = server->offer_tutorial(name); !why.empty()) return error("the server does not offer '" + name + "': " + why);
        out << "tutorial: the server names " << name << " as the player's trigger from its next answer\n";
        return;
    }
    if (!argument.empty()) return error("tutorial takes nothing, check or offer <name>; got '" + argument + "'");
    const auto& machine = velmora2::tutorial();
    out << "== tutorial\n";
    // No stage key means that no tutorial is running; the name and the stage count are printed
    // only when there is one.
    if (auto key = machine.stage_key()) {
        out << "running: " << machine.name() << ", stage " << *key << " of " << machine.stage_count();
        if (!machine.stage_name().empty()) out << " (" << machine.stage_name() << ")";
        out << "\n";
    } else {
        out << "running: none\n";
    }
    auto player = velmora2::Player_GetInstance();
    const std::string trigger = player ? player->getActiveTrigger() : std::string();
    out << "trigger: " << (trigger.empty() ? std::string("none") : trigger) << "\n";
    const auto& filter = engine::views().touch_filter();
    if (filter) {
        namespace n = engine::dump_text;
        out << "touch filter: " << n::number(filter->origin.x) << "," << n::number(filter->origin.y) << " size "
            << n::number(filter->size.x) << "," << n::number(filter->size.y) << "\n";
    } else {
        out << "touch filter: none\n";
    }
    namespace n = engine::dump_text;
    if (filter) {
        // The filter's centre stands for its whole area: this tells what a touch at that one point
        // reaches, not what lies in its corners.
        const auto reached = reached_at(filter->center());
        out << "touches reach: " << (reached.empty() ? std::string("nothing") : reached) << "\n";
    }
    for (const auto& f : tutorial_fingers())
        out << "finger: " << n::number(f.point.x) << "," << n::number(f.point.y) << " on "
            << (f.reaches.empty() ? std::string("nothing a tap reaches") : f.reaches) << "\n";
    std::string finished;
    // Needs a server and an account for its current session; without either the list stays empty
    // and prints as none. A tutorial with a recorded step is followed by that step in brackets,
    // one without by nothing.
    if (server)
        if (const auto* account = server->world().find(server->session_account()))
            for (const auto& tutorial_name : account->finished_tutorials) {
                auto step = account->tutorial_steps.find(tutorial_name);
                finished += (finished.empty() ? "" : ", ") + tutorial_name +
                            (step == account->tutorial_steps.end() ? std::string() : " (" + step->second + ")");
            }
    out << "finished on the server: " << (finished.empty() ? std::string("none") : finished) << "\n";
}

void console::state::grant(const std::string& argument) {
    const auto [name, rest] = split(argument);
    auto kind = velmora2::native::granted_boost_named(name);
    // A missing time means 60 s. Zero is refused here, unlike in wait and settle, because a boost
    // has to last for some time.
    auto seconds = rest.empty() ? std::optional<double>(60) : decimal_number(rest);
    if (!server || !kind || !seconds || *seconds <= 0 || *seconds > longest_wait_seconds)
        return error("grant needs one of " + velmora2::native::granted_boost_names() +
                     " and seconds from above 0 to 86400; got '" + argument + "'");
    // An empty text means the boost was granted; otherwise it says why not, and no poll is sent.
    if (auto problem = server->grant_boost(*kind, *seconds); !problem.empty()) return error("grant: " + problem);
    // The state poll brings the boost to the player.
    velmora2::native::network::request_state({});
    settle_network(default_settle_seconds);
}

void console::state::loan(const std::string&) {
    auto panel = velmora2::window_frame().status_panel;
    if (!panel || !velmora2::Player_IsCreated()) return error("loan needs a logged-in game");
    // The menu is reached through the status panel, as a player would reach it. The half second
    // lets it open before it is fetched; the cast gives null when there is none or it is of
    // another kind, and that is reported.
    panel->show_profile_info();
    advance(settle_seconds);
    auto menu = std::dynamic_pointer_cast<ui::profile_bar>(panel->profile_bar());
    if (!menu) return error("the side menu did not open");
    menu->show_loan_shark();
    advance(settle_seconds);
}

void console::state::avatar(const std::string&) {
    if (!velmora2::Player_IsCreated()) return error("the avatar change needs a logged-in player");
    // The callback may run long after this command has returned, so it captures nothing and writes
    // to the log instead of the console's output.
    ui::choose_avatar::show([](const std::string& id) { engine::logs().info("avatar change: confirmed avatar " + id); });
    advance(settle_seconds);
}

void console::state::purchase(const std::string& argument) {
    const auto [word, reason] = split(argument);
    if (!store) return error("purchase needs the app's platform store");
    store_answers::answer a;
    // Extra words after accept or decline are an error; only fail takes a reason, with a stock
    // text when none is given.
    if (word == "accept" && reason.empty()) a.state = engine::purchase_state::purchased;
    else if (word == "decline" && reason.empty()) a.state = engine::purchase_state::declined;
    else if (word == "fail") a = {engine::purchase_state::failed, reason.empty() ? std::string("the card was refused") : reason};
    else return error("purchase needs accept, decline or fail [reason]; got '" + argument + "'");
    // Added behind answers already planned, so several may be set up before the first purchase is
    // asked for.
    store->planned.push_back(std::move(a));
}

void console::state::video(const std::string& argument) {
    auto& ads = engine::video_adverts();
    if (argument == "none" || argument == "some") {
        // Changes only whether adverts are there. It needs no video playing and does not move the
        // clock.
        ads.set_available(argument == "some");
        return;
    }
    if (argument != "watch" && argument != "skip") return error("video needs watch, skip, none or some; got '" + argument + "'");
    if (!ads.playing()) return error("no video plays");
    // The server is paid before the video ends, so that a game asking for its state on the end
    // already finds the gold. A skipped video pays nothing.
    if (argument == "watch" && server) server->reward_free_gold(velmora2::native::free_gold_source::video);
    ads.finish_video(argument == "watch");
    settle_network(default_settle_seconds);
}

void console::state::offerwall(const std::string& argument) {
    auto points = decimal_number(argument);
    auto& wall = engine::offer_wall();
    // Comparing with the floor refuses fractions such as 1.5, and the bound of a million keeps the
    // conversion to a whole number below exact.
    if (!points || *points < 1 || *points > 1'000'000 || std::floor(*points) != *points)
        return error("offerwall needs whole points from 1 to 1000000; got '" + argument + "'");
    if (!wall.open()) return error("the offer wall is not open");
    // The server is told only the source of the gold, not the points; those go to the game through
    // the wall, which is closed before it reports them.
    if (server) server->reward_free_gold(velmora2::native::free_gold_source::offer_wall);
    wall.close();
    wall.earn_points(static_cast<std::int64_t>(*points));
    settle_network(default_settle_seconds);
}

void console::state::gallery(const std::string& argument) {
    auto& picker = engine::image_picker();
    const auto pictures = picker.pictures();
    // Pictures are numbered from 1 here, which is the numbering the choice below takes.
    if (argument.empty()) {
        out << "gallery " << picker.folder().string() << ": " << pictures.size() << " picture(s)\n";
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const auto& p = pictures[i];
            out << "  " << i + 1 << " " << p.name << " ";
            if (p.header)
                out << engine::image_format_name(p.header->format) << " " << p.header->width << "x" << p.header->height;
            else
                out << "not a PNG or JPEG";
            out << ", " << p.bytes << " bytes\n";
        }
        return;
    }
    if (argument == "none") return picker.choose_nothing();
    std::string name = argument;
    // A whole number within the list picks by position; any other is tried as a name. With 3
    // pictures "2" is the second one, while "12" still finds a picture called 12.
    if (auto n = decimal_number(argument); n && *n >= 1 && *n <= static_cast<double>(pictures.size()) && *n == std::floor(*n))
        name = pictures[static_cast<std::size_t>(*n) - 1].name;
    if (!picker.choose(name)) error("the gallery has no picture '" + argument + "' (gallery lists them)");
}

void console::state::drag(const std::string& argument) {
    const auto space = argument.find_last_of(" \t");
    // The comma is looked for after the last blank, so a name may hold commas itself. For the same
    // reason no blank may follow the comma: "map 0.1, 0.2" finds no comma after its last blank and
    // is refused.
    const auto comma = argument.find(',', space == std::string::npos ? 0 : space);
    if (space == std::string::npos || comma == std::string::npos)
        return error("drag needs <name or text> <dx>,<dy>, got '" + argument + "'");
    const auto name = trim(std::string_view(argument).substr(0, space));
    auto dx = decimal_number(trim(std::string_view(argument).substr(space + 1, comma - space - 1)));
    auto dy = decimal_number(trim(std::string_view(argument).substr(comma + 1)));
    if (!dx || !dy || std::fabs(*dx) > 1 || std::fabs(*dy) > 1)
        return error("drag needs a way of -1 to 1 screen across and down, got '" + argument + "'");
    auto f = find_widget(name);
    if (!f.widget) return error("no widget named or showing '" + name + "' on screen");
    const engine::vec2 from = f.widget->screen_rect().center() + f.shift;
    // If nothing takes the first touch, no move or release follows. Once it is taken, the code
    // below always goes on to the release, so no finger stays down.
    if (!engine::views().touch_down(from)) return error("a drag from '" + name + "' reached nothing that takes touches");
    constexpr int steps = 4;
    // The way is cut into quarters: for 0.4 across, the finger passes 0.1, 0.2 and 0.3 and reaches
    // 0.4, where it is lifted.
    for (int i = 1; i <= steps; ++i) engine::views().touch_move(from + engine::vec2{*dx, *dy} * (double(i) / steps));
    engine::views().touch_up(from + engine::vec2{*dx, *dy});
    advance(settle_seconds);
}

void console::state::pinch(const std::string& argument) {
    // The last word is the factor here, not seconds, and must be given. With a factor of 2 the
    // fingers go from 0.2 to 0.4 of the screen apart, with 0.5 to 0.1.
    const auto [name, factor] = with_bound(argument);
    if (name.empty() || !factor || *factor < 0.1 || *factor > 10)
        return error("pinch needs <name or text> <factor from 0.1 to 10>, got '" + argument + "'");
    auto f = find_widget(name);
    if (!f.widget) return error("no widget named or showing '" + name + "' on screen");
    constexpr double span = 0.2;  // the fingers' distance at first, of the screen
    if (!engine::views().pinch(f.widget->screen_rect().center() + f.shift, span, span * *factor))
        return error("a pinch on '" + name + "' reached nothing that takes touches");
    advance(settle_seconds);
}

void console::state::stray_block_word(const std::string&) { error("else or end outside of an if, while or define"); }

// Only sets the flag; the loops that run lines see it through over(), and execute then answers
// false.
void console::state::end_run(const std::string&) { quit = true; }

console::console(std::ostream& out, std::shared_ptr<velmora2::native::simulated_server> server, store_answers* store)
    : state_(std::make_unique<state>(out, std::move(server), store)) {}

console::~console() = default;

int console::failures() const { return state_->failures; }

// Answers whether the caller should go on reading lines. A failed command still gives true;
// failures() tells how many there were.
bool console::execute(const std::string& raw) {
    auto& s = *state_;
    const std::string line = trim(raw);
    // Blank lines and comments are dropped before the block check, so they are left out of the
    // lines a block or a definition keeps.
    if (line.empty() || line[0] == '#') return !s.over();
    const auto name = split(line).name;
    // While a block is open, lines are stored without being checked; an unknown command in it is
    // reported only when it runs. An end with no block open is not caught here and goes to
    // run_line, which reports it.
    if (s.open > 0 || opens_block(name)) {
        // A block runs once its end is read, so that a person may type one too.
        s.pending.push_back(line);
        if (opens_block(name)) ++s.open;
        else if (name == "end") --s.open;
        if (s.open == 0) {
            // The lines are moved out first so that the console is ready for a new block, and the
            // clear is needed because a moved-from vector is not promised to be empty.
            const auto block = std::move(s.pending);
            s.pending.clear();
            s.run_block(block);
        }
    } else {
        s.run_line(line);
    }
    return !s.over();
}

// To be called once the input is over. A block still open is reported as one error and dropped
// without being run; a second call finds nothing open and does nothing.
void console::finish() {
    auto& s = *state_;
    if (s.open == 0) return;
    s.error("the input ended inside '" + s.pending.front() + "' (" + std::to_string(s.open) + " block(s) without end)");
    s.pending.clear();
    s.open = 0;
}

}  // namespace velmora_app
