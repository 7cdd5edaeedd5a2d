// SPDX-License-Identifier: GPL-3.0-or-later
// Reading rules shared by the kernel's text formats: see Text.h for the quirks they absorb.

#include "formats/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace amdgpu::text {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isUnitChar(char c) { return isLetter(c) || c == '%'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Blanks, newlines and NULs. A table rather than a chain of comparisons: a captured page is mostly
// NULs, passed over one byte at a time.
constexpr auto kPadding = [] {
    std::array<bool, 256> table{};
    for (const char c : {' ', '\t', '\r', '\v', '\f', '\n', '\0'}) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool isPadding(char c) { return kPadding[static_cast<unsigned char>(c)]; }

// A capture's NUL run, passed over eight bytes a step, forwards from p or backwards from end.
const char* pastZeroWords(const char* p, const char* end) {
    for (std::uint64_t word = 0; end - p >= 8; p += 8) {
        std::memcpy(&word, p, sizeof word);
        if (word != 0) break;
    }
    return p;
}

const char* beforeZeroWords(const char* begin, const char* end) {
    for (std::uint64_t word = 0; end - begin >= 8; end -= 8) {
        std::memcpy(&word, end - 8, sizeof word);
        if (word != 0) break;
    }
    return end;
}

// The first c at or after from, or the text's size: memchr, since the text may be a page of
// anything and this is the one pass every reader makes over all of it.
std::size_t findFrom(std::string_view text, std::size_t from, char c) {
    if (from >= text.size()) return text.size();
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
}

}  // namespace

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The trims walk pointers rather than calling string_view's members: they run over every byte of
// every line, and the members are not always inlined in a sanitized build.
std::string_view trim(std::string_view s) {
    const char* begin = s.data();
    const char* end = begin + s.size();
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

std::string_view trimPadding(std::string_view s) {
    const char* begin = s.data();
    const char* end = begin + s.size();
    begin = pastZeroWords(begin, end);
    while (begin < end && isPadding(*begin)) ++begin;
    end = beforeZeroWords(begin, end);
    while (end > begin && isPadding(end[-1])) --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

Lines::iterator::iterator(std::string_view text) : text_(text), next_(0) {
    // The next break of each kind is kept, so no byte is searched twice.
    newline_ = findFrom(text_, 0, '\n');
    nul_ = findFrom(text_, 0, '\0');
    advance();
}

void Lines::iterator::advance() {
    const std::size_t size = text_.size();
    while (next_ != std::string_view::npos) {
        // What comes before a line's first word is dropped anyway: runs of NULs and empty lines
        // are passed over here, without a search for the next break each.
        const char* const data = text_.data();
        next_ = static_cast<std::size_t>(pastZeroWords(data + next_, data + size) - data);
        while (next_ < size && isPadding(data[next_])) ++next_;
        if (next_ == size) break;
        if (newline_ < next_) newline_ = findFrom(text_, next_, '\n');
        if (nul_ < next_) nul_ = findFrom(text_, next_, '\0');
        const std::size_t stop = std::min(newline_, nul_);
        line_ = trim(std::string_view(text_.data() + next_, stop - next_));
        next_ = stop == size ? std::string_view::npos : stop + 1;
        return;
    }
    next_ = std::string_view::npos;
    line_ = {};
}

std::optional<int> toInt(std::string_view s) {
    int value = 0;
    if (readWhole(s, value) != NumberRead::Ok) return std::nullopt;
    return value;
}

KeyedLine splitKey(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {false, {}, trim(line)};
    return {true, trim(line.substr(0, colon)), trim(line.substr(colon + 1))};
}

std::string_view collapseBlanks(std::string_view key, std::string& storage) {
    key = trim(key);
    bool collapsed = true;
    for (std::size_t i = 0; i < key.size() && collapsed; ++i) {
        if (isBlank(key[i])) collapsed = key[i] == ' ' && !isBlank(key[i + 1]);  // trimmed: i + 1 is in key
    }
    if (collapsed) return key;
    storage.clear();
    // Whole words at a time: a key may be a long run of anything.
    for (std::size_t i = 0; i < key.size();) {
        std::size_t end = i;
        while (end < key.size() && !isBlank(key[end])) ++end;
        if (!storage.empty()) storage.push_back(' ');
        storage.append(key.substr(i, end - i));
        i = end;
        while (i < key.size() && isBlank(key[i])) ++i;
    }
    return storage;
}

bool isName(std::string_view key) { return !key.empty() && isLetter(key.front()); }

bool isHeader(const KeyedLine& line) {
    return line.hasColon && line.rest.empty() && !line.key.empty() && !startsWithNumber(line.key);
}

bool startsWithNumber(std::string_view line) {
    return !line.empty() && (isDigit(line.front()) || line.front() == '-' || line.front() == '+');
}

std::optional<Quantities> quantities(std::string_view rest) {
    Quantities out;
    bool lastHasUnit = true;
    std::size_t i = 0;
    while (i < rest.size()) {
        if (isBlank(rest[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < rest.size() && !isBlank(rest[end])) ++end;
        const std::string_view token = rest.substr(i, end - i);
        i = end;

        std::size_t numberEnd = 0;
        if (token.front() == '-' || token.front() == '+') numberEnd = 1;
        while (numberEnd < token.size() && isDigit(token[numberEnd])) ++numberEnd;
        const std::string_view number = token.substr(0, numberEnd);
        const std::string_view unit = token.substr(numberEnd);
        for (const char c : unit) {
            if (!isUnitChar(c)) return std::nullopt;
        }
        if (number.empty()) {
            // A unit standing apart from its number ("800 Mhz").
            if (lastHasUnit || out.empty()) return std::nullopt;
            out.setLastUnit(unit);
            lastHasUnit = true;
            continue;
        }
        const std::optional<int> value = toInt(number);
        if (!value) return std::nullopt;
        out.push_back({*value, unit});
        lastHasUnit = !unit.empty();
    }
    return out;
}

bool unitIs(std::string_view unit, std::string_view expected) {
    if (unit.size() != expected.size()) return false;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        if (lower(unit[i]) != lower(expected[i])) return false;
    }
    return true;
}

}  // namespace amdgpu::text
