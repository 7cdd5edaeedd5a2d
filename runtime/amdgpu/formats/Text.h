// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reading rules every kernel text here shares. The kernel prints with sysfs_emit_at into one
// page, and some paths leave NUL runs between sections, so NUL ends a line like '\n' does; columns
// come from printf widths (%10u), so any run of blanks separates tokens; units are glued to their
// number ("800Mhz", "-450mv") and their case differs between generations.

#include <array>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace amdgpu::text {

bool isBlank(char c);
std::string_view trim(std::string_view s);
// Blanks, newlines and NULs off both ends: a single-value file with its newline, or a captured one
// padded with NULs to a page.
std::string_view trimPadding(std::string_view s);

// The lines of a text, split at '\n' and '\0', trimmed, empty ones dropped. They are walked in
// place, one at a time: every reader goes over a whole page this way, and none of them needs the
// lines kept.
class Lines {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = std::string_view;

        iterator() = default;
        std::string_view operator*() const { return line_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            advance();
            return before;
        }
        // Lines of one text are told apart by where they start; the end has none.
        bool operator==(const iterator& other) const { return line_.data() == other.line_.data(); }

    private:
        friend class Lines;
        explicit iterator(std::string_view text);
        void advance();

        std::string_view text_;
        std::size_t next_ = std::string_view::npos;  // where the next line starts; npos past the last
        std::size_t newline_ = 0;                     // the next '\n' at or after next_, or the size
        std::size_t nul_ = 0;                         // the next '\0' likewise
        std::string_view line_;
    };

    explicit Lines(std::string_view text) : text_(text) {}
    iterator begin() const { return iterator(text_); }
    iterator end() const { return iterator(); }
    bool empty() const { return begin() == end(); }
    std::string_view front() const { return *begin(); }

private:
    std::string_view text_;
};

inline Lines lines(std::string_view text) { return Lines(text); }

enum class NumberRead { Ok, Malformed, OutOfRange };

// The whole of s as one number of base into value, by std::from_chars's rules: the digits of the
// base and, for a signed type, a leading minus; no blanks and no "0x". A signed number may carry a
// plus too, as the kernel's own kstrtoint takes one. A number beyond
// T is OutOfRange, anything else that is not all of one number Malformed.
template <class T>
NumberRead readWhole(std::string_view s, T& value, int base = 10) {
    const char* first = s.data();
    const char* const last = first + s.size();
    if constexpr (std::is_signed_v<T>) {
        if (last - first > 1 && *first == '+' && first[1] != '-') ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value, base);
    if (end != last || error == std::errc::invalid_argument) return NumberRead::Malformed;
    return error == std::errc::result_out_of_range ? NumberRead::OutOfRange : NumberRead::Ok;
}

// An optionally signed decimal integer that fits int, the whole of s; nullopt otherwise.
std::optional<int> toInt(std::string_view s);

// "SCLK:     800Mhz       2000Mhz" -> key "SCLK", rest "800Mhz       2000Mhz". A line without a
// colon has an empty key and no colon.
struct KeyedLine {
    bool hasColon = false;
    std::string_view key;
    std::string_view rest;
};
KeyedLine splitKey(std::string_view line);

// The key with every run of blanks made one space: "CCLK_RANGE  in\tCore0" -> "CCLK_RANGE in Core0".
// A key that has none to collapse, as the kernel prints nearly all, is the key itself; another is
// written into storage, which a reader keeps across its lines.
std::string_view collapseBlanks(std::string_view key, std::string& storage);

// A key that names a section or a range entry starts with a letter; one that starts with a digit
// or a sign is a level index.
bool isName(std::string_view key);

// A section header: a key that is not a number, then the colon, then nothing.
bool isHeader(const KeyedLine& line);

// A line that begins with a digit or a sign: a level, a curve point or a lone value. Inside a
// section of those, any other line is a header damaged in the text (cut by a NUL, say), and the
// lines after it may belong to another section, so the reader stops taking them as this one's.
bool startsWithNumber(std::string_view line);

struct Quantity {
    int value = 0;
    std::string_view unit;  // as printed, possibly empty
};

// The numbers of one line. No kernel line here holds more than two, so only the first two are
// kept, in place; size() counts every one read, and a reader that wants one or two still sees a
// line with three as a line with three.
class Quantities {
public:
    static constexpr std::size_t kKept = 2;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Only for i < min(size(), kKept).
    const Quantity& operator[](std::size_t i) const { return kept_[i]; }
    const Quantity& front() const { return kept_[0]; }
    const Quantity& back() const { return kept_[count_ - 1]; }

    void push_back(const Quantity& q) {
        if (count_ < kKept) kept_[count_] = q;
        ++count_;
    }
    // A unit printed apart from its number belongs to the number before it.
    void setLastUnit(std::string_view unit) {
        if (count_ > 0 && count_ <= kKept) kept_[count_ - 1].unit = unit;
    }

private:
    std::array<Quantity, kKept> kept_{};
    std::size_t count_ = 0;
};

// Blank-separated numbers, each with an optional unit of letters or '%' (glued, or as the next
// token). nullopt when any token is something else or a number does not fit int.
std::optional<Quantities> quantities(std::string_view rest);

// Unit comparison without regard to case ("Mhz" == "MHz" == "mhz").
bool unitIs(std::string_view unit, std::string_view expected);

}  // namespace amdgpu::text
