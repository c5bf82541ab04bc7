/*
 * Turns a value into text that reads as a Lua `return` statement, and parses such text back as
 * data, without running it. The writer walks the value recursively and appends to one string; the
 * parser moves a single position through the text, and its first problem ends the parse. Both
 * count depth from 0 at the outermost value against the same limit, so the reader accepts whatever
 * nesting the writer produced. The file functions at the end join this to the file store and put
 * the game path into their error messages.
 */
#include "engine/core/table_dump.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/file_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"

namespace engine {

namespace {

void write_text(std::string& out, std::string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        default: break;
        }
        // Control bytes, DEL and bytes that form no valid UTF-8 get length 0 and are escaped one
        // at a time, so the exact bytes survive a round trip.
        std::size_t n = c < 0x20 || c == 0x7F ? 0 : utf8_sequence_length(s, i);
        if (n == 0) {
            char buf[8];
            // Always three digits, because the reader takes up to three: byte 1 followed by the
            // character "2" is written \0012, while \12 would read back as a line feed.
            std::snprintf(buf, sizeof buf, "\\%03u", static_cast<unsigned>(c));
            out += buf;
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    out += '"';
}

void write_real(std::string& out, double d) {
    // Neither NaN nor an infinity has a numeral, so each is written as a division that
    // parse_number recognises.
    if (std::isnan(d)) { out += "0/0"; return; }
    if (std::isinf(d)) { out += d > 0 ? "1/0" : "-1/0"; return; }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    out.append(text);
    // Keeps a real from coming back as a whole number: 3.0 is formatted as "3" and becomes "3.0",
    // while "1e+20" already shows its kind.
    if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void write_integer(std::string& out, std::int64_t i) {
    // Lua reads -9223372036854775808 as minus a number too large to be whole: a real.
    if (i == std::numeric_limits<std::int64_t>::min()) {
        out += "-9223372036854775807-1";
        return;
    }
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, res.ptr);
}

// Indentation stops growing at 16 levels (32 spaces), so deep nesting does not pad every line
// further; it has no bearing on how deep tables may go.
constexpr int max_indent_levels = 16;

// `depth` counts the tables around `v`. Answers false, with nothing more written, at a table
// nested deeper than the reader takes; the recursion goes no deeper than that limit.
bool write_value(std::string& out, const util::value& v, int depth) {
    switch (v.kind()) {
    case util::kind::nil: out += "nil"; return true;
    case util::kind::boolean: out += v.as_bool() ? "true" : "false"; return true;
    case util::kind::integer: write_integer(out, v.as_integer()); return true;
    case util::kind::real: write_real(out, v.as_real()); return true;
    case util::kind::text: write_text(out, v.as_text()); return true;
    case util::kind::table: break;
    }
    if (depth >= util::max_stored_nesting) return false;
    const auto& t = v.as_table();
    // A key holding nil is no entry: it is left out, as reading it back would drop it anyway.
    bool any = false;
    // Looked up beforehand so that a table whose entries are all nil is written as {} and not as
    // an opened, empty block.
    for (const auto& entry : t) any = any || !entry.second.is_nil();
    if (!any) { out += "{}"; return true; }
    out += "{\n";
    auto indent = static_cast<std::size_t>(std::min(depth + 1, max_indent_levels)) * 2;
    for (const auto& [k, item] : t) {
        if (item.is_nil()) continue;
        out.append(indent, ' ');
        out += '[';
        if (k.is_integer()) write_integer(out, k.integer());
        else write_text(out, k.text());
        out += "] = ";
        // A refusal deep inside unwinds through every level and leaves a half-written text in
        // `out`; write_table_dump clears it.
        if (!write_value(out, item, depth + 1)) return false;
        out += ",\n";
    }
    out.append(static_cast<std::size_t>(std::min(depth, max_indent_levels)) * 2, ' ');
    out += '}';
    return true;
}

// Recursive descent over the text. Each parse method starts at pos_ and leaves it just behind what
// it consumed, and a problem is thrown as a failure, so no method has to check the results of the
// others.
class parser {
public:
    explicit parser(std::string_view text) : s_(text) {}

    dump_result run() {
        dump_result r;
        try {
            skip();
            // The leading "return" is optional: a bare value parses as well.
            if (word("return")) skip();
            r.value = parse_value(0);
            skip();
            if (pos_ != s_.size()) fail("unexpected text after the value");
        } catch (const failure& f) {
            // The value may already be complete when trailing text is found, so it is dropped: a
            // failed parse carries only its error.
            r.value = util::value{};
            r.error = f.text;
        }
        return r;
    }

private:
    struct failure {
        std::string text;
    };
    [[noreturn]] void fail(const std::string& what) const { fail_at(pos_, what); }

    // The column counts characters: UTF-8 continuation bytes do not advance it.
    [[noreturn]] void fail_at(std::size_t at, const std::string& what) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at && i < s_.size(); ++i) {
            auto c = static_cast<unsigned char>(s_[i]);
            if (c == '\n') ++line, column = 1;
            else if ((c & 0xC0) != 0x80) ++column;
        }
        throw failure{"table dump, line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                      what};
    }

    bool at_end() const { return pos_ >= s_.size(); }
    // The end of the text reads as '\0', which matches none of the characters tested for. A zero
    // byte in the text looks the same, hence the separate at_end() checks where the end needs its
    // own message.
    char peek() const { return at_end() ? '\0' : s_[pos_]; }

    void skip() {
        while (!at_end()) {
            char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (c == '-' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '-') {
                while (!at_end() && s_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    static bool ident_char(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }

    // Consumes the word only when it stands alone: "nil" matches in "nil," but not in "nilly", and
    // on a mismatch pos_ stays put so the caller can try another word.
    bool word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        if (pos_ + w.size() < s_.size() && ident_char(s_[pos_ + w.size()])) return false;
        pos_ += w.size();
        return true;
    }

    void expect(char c) {
        skip();
        if (peek() != c) fail(std::string("'") + c + "' expected");
        ++pos_;
    }

    util::value parse_value(int depth) {
        skip();
        if (at_end()) fail("value expected, the text ends");
        char c = peek();
        if (c == '{') return parse_table(depth);
        if (c == '"' || c == '\'') return util::value(parse_text());
        if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) return parse_number();
        if (word("nil")) return {};
        if (word("true")) return true;
        if (word("false")) return false;
        fail("value expected");
    }

    // Collects the characters a number could consist of first, and leaves it to from_chars to
    // judge whether they form one.
    util::value parse_number() {
        std::size_t start = pos_;
        bool negative = false;
        if (peek() == '-' || peek() == '+') { negative = peek() == '-'; ++pos_; }
        std::size_t digits = pos_;
        bool real = false;
        while (!at_end()) {
            char c = s_[pos_];
            if (c >= '0' && c <= '9') { ++pos_; continue; }
            if (c == '.' || c == 'e' || c == 'E') { real = true; ++pos_; continue; }
            // A sign belongs to the number only right after the exponent letter: "1e-5" is scanned
            // whole, while in "5-1" the scan stops before the '-'.
            if ((c == '-' || c == '+') && (s_[pos_ - 1] == 'e' || s_[pos_ - 1] == 'E')) { ++pos_; continue; }
            break;
        }
        std::string_view body = s_.substr(digits, pos_ - digits);
        if (body.empty()) fail("number expected");
        // 1/0, -1/0 and 0/0 stand for the infinities and NaN.
        skip();
        if (peek() == '/') {
            ++pos_;
            skip();
            if (peek() != '0') fail("only 1/0, -1/0 and 0/0 may divide");
            ++pos_;
            // A sign in front makes no difference here: -0/0 is NaN too. The comparison is with
            // the literal digits, so "1.0/0" is refused.
            if (body == "0") return std::numeric_limits<double>::quiet_NaN();
            if (body != "1") fail("only 1/0, -1/0 and 0/0 may divide");
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        }
        // The minus stays in, so the range check sees the signed number and -9223372036854775808
        // still fits. A plus has to go because from_chars does not accept one.
        std::string_view whole = s_.substr(start, digits - start + body.size());
        if (!whole.empty() && whole[0] == '+') whole.remove_prefix(1);
        if (!real) {
            std::int64_t i = 0;
            auto res = std::from_chars(whole.data(), whole.data() + whole.size(), i);
            if (res.ec == std::errc::result_out_of_range) fail_at(start, "whole number out of range");
            if (res.ec == std::errc() && res.ptr == whole.data() + whole.size()) {
                // Comments were skipped before this point, so a '-' found here cannot be the start
                // of one.
                if (i == -std::numeric_limits<std::int64_t>::max() && peek() == '-') return smallest_integer();
                return i;
            }
        }
        double d = 0;
        auto res = std::from_chars(whole.data(), whole.data() + whole.size(), d);
        // Catches what the loose scan let through, such as "1.2.3", where from_chars stops early,
        // and also reals outside the range of a double, such as 1e999.
        if (res.ec != std::errc() || res.ptr != whole.data() + whole.size()) fail("malformed number");
        return d;
    }

    // The written form of the smallest whole number, -9223372036854775807-1: the only
    // subtraction the grammar has. The first number is read, the text stands at the '-'.
    std::int64_t smallest_integer() {
        std::size_t at = pos_;
        ++pos_;
        skip();
        // The 1 must be the whole operand; "-10" or "-1x" is refused, with the error placed at the
        // '-'.
        if (peek() != '1' || (pos_ + 1 < s_.size() && ident_char(s_[pos_ + 1])))
            fail_at(at, "only -9223372036854775807-1 may subtract");
        ++pos_;
        return std::numeric_limits<std::int64_t>::min();
    }

    // Expects pos_ at the opening quote. Only the same quote closes the text, so the other kind
    // may appear inside unescaped.
    std::string parse_text() {
        char quote = s_[pos_++];
        std::string out;
        while (true) {
            if (at_end()) fail("unfinished text");
            char c = s_[pos_++];
            if (c == quote) return out;
            if (c == '\n') fail("line break inside a text");
            if (c != '\\') { out += c; continue; }
            if (at_end()) fail("unfinished escape");
            char e = s_[pos_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case '\'': out += '\''; break;
            default:
                // Takes one to three decimal digits, as many as follow: \65 is "A", and \0012 is
                // byte 1 and then the character "2".
                if (e >= '0' && e <= '9') {
                    unsigned code = static_cast<unsigned>(e - '0');
                    for (int k = 0; k < 2 && !at_end() && s_[pos_] >= '0' && s_[pos_] <= '9'; ++k)
                        code = code * 10 + static_cast<unsigned>(s_[pos_++] - '0');
                    // Three digits reach up to 999, but a byte ends at 255: \255 is taken, \256
                    // refused.
                    if (code > 255) fail("escaped byte out of range");
                    out += static_cast<char>(code);
                } else {
                    fail(std::string("unknown escape \\") + e);
                }
            }
        }
    }

    util::value parse_table(int depth) {
        // `depth` is the number of tables around this one. The check comes before any recursion,
        // which bounds the stack a hostile or damaged text can use.
        if (depth >= util::max_stored_nesting) fail("tables nested too deeply");
        ++pos_;  // '{'
        util::table t;
        // Advanced by positional entries alone, whatever the bracketed keys are: in {[5] = 1, 2}
        // the 2 gets key 1. A positional nil uses up its number, so in {nil, 7} the 7 gets key 2.
        std::int64_t next_index = 1;
        while (true) {
            skip();
            if (at_end()) fail("unfinished table");
            if (peek() == '}') { ++pos_; break; }
            if (peek() == '[') {
                ++pos_;
                skip();
                if (peek() == '"' || peek() == '\'') {
                    util::key k = parse_text();
                    expect(']');
                    expect('=');
                    t.set(std::move(k), parse_value(depth + 1));
                } else {
                    // Any value is parsed as the key and its kind checked afterwards, so [1.5],
                    // [1.0] and [true] are all refused, the last two not being converted to a
                    // whole number.
                    util::value k = parse_value(depth + 1);
                    expect(']');
                    expect('=');
                    util::value v = parse_value(depth + 1);
                    if (!k.is_integer()) fail("table keys must be texts or whole numbers");
                    t.set(k.as_integer(), std::move(v));
                }
            } else if ((peek() >= 'a' && peek() <= 'z') || (peek() >= 'A' && peek() <= 'Z') || peek() == '_') {
                std::size_t start = pos_;
                while (!at_end() && ident_char(s_[pos_])) ++pos_;
                std::string name(s_.substr(start, pos_ - start));
                skip();
                // The '=' decides, not the word: {nil = 1} has the text key "nil", while {nil}
                // holds a positional nil.
                if (peek() == '=') {
                    ++pos_;
                    t.set(util::key(std::move(name)), parse_value(depth + 1));
                } else {
                    // Going back lets parse_value read the word again; one it does not know fails
                    // there with "value expected".
                    pos_ = start;  // a positional nil/true/false
                    t.set(next_index++, parse_value(depth + 1));
                }
            } else {
                t.set(next_index++, parse_value(depth + 1));
            }
            skip();
            // Looping back after a separator allows one before the closing brace, which the writer
            // puts after every entry. Two in a row fail, as a value is then expected.
            if (peek() == ',' || peek() == ';') { ++pos_; continue; }
            if (peek() == '}') { ++pos_; break; }
            fail("',' or '}' expected in a table");
        }
        return util::value(std::move(t));
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

}  // namespace

table_dump_text write_table_dump(const util::value& v) {
    table_dump_text r;
    r.text = "return ";
    if (!write_value(r.text, v, 0)) {
        r.text.clear();
        r.error = "table dump: tables nested more than " + std::to_string(util::max_stored_nesting) +
                  " deep, nothing written";
        return r;
    }
    r.text += '\n';
    return r;
}

dump_result read_table_dump(std::string_view text) { return parser(text).run(); }

dump_result load_table_dump_file(std::string_view game_path) {
    auto text = files().read(game_path);
    if (!text) return {util::value{}, "cannot read " + std::string(game_path)};
    auto r = read_table_dump(*text);
    if (!r.ok()) r.error = std::string(game_path) + ": " + r.error;
    return r;
}

// The dump is built completely before the store is called, so a refused value leaves the file at
// that path untouched.
bool save_table_dump_file(std::string_view game_path, const util::value& v) {
    auto dump = write_table_dump(v);
    if (!dump.ok()) {
        logs().error(std::string(game_path) + ": " + dump.error);
        return false;
    }
    return files().write(game_path, dump.text);
}

}  // namespace engine
