// SPDX-License-Identifier: GPL-3.0-or-later
// The id files are "0x%04x\n", uevent is KEY=VALUE lines, amdgpu.ids is libdrm's tab-separated
// table. The PNP string must keep the shape the profile code reads DEV_ and REV_ from (four and
// two upper-case hex digits), so a part that is unknown is left out rather than written as zeros.

#include "formats/Identity.h"

#include "formats/Text.h"

namespace amdgpu {

namespace {

// Hex digits only (no prefix), value at most max.
std::optional<unsigned> hexUpTo(std::string_view s, unsigned max) {
    // readWhole in base 16 must accept the whole view; e.g. "73bf" gives 0x73BF, while "73bg" or a
    // value above max gives nullopt.
    unsigned value = 0;
    if (text::readWhole(s, value, 16) != text::NumberRead::Ok || value > max) return std::nullopt;
    return value;
}

// Writes exactly digits upper-case hex digits, most significant first, and drops higher bits; e.g.
// 0x1A5 with 2 digits gives "A5".
void appendHex(std::string& out, unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

// Accepts "0x73bf\n" as well as "73BF": padding is trimmed, an optional 0x or 0X prefix is
// removed, then the value must fit in 16 bits.
std::optional<std::uint16_t> parseHexId(std::string_view input) {
    std::string_view s = text::trimPadding(input);
    if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
    const std::optional<unsigned> value = hexUpTo(s, 0xFFFF);
    if (!value) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

// Each line is split at its first '='. Lines without one, or with an empty key, are skipped, and
// because emplace does not replace, the first of duplicate keys wins.
std::map<std::string, std::string, std::less<>> parseUevent(std::string_view input) {
    std::map<std::string, std::string, std::less<>> values;
    for (const std::string_view line : text::lines(input)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = text::trim(line.substr(0, equals));
        if (key.empty()) continue;
        values.emplace(std::string(key), std::string(text::trim(line.substr(equals + 1))));
    }
    return values;
}

// "1002:73BF" gives vendor 0x1002 and device 0x73BF; both halves must be hex of at most four
// digits' value and no colon means nullopt.
std::optional<PciIdPair> parsePciIdPair(std::string_view input) {
    const std::string_view s = text::trimPadding(input);
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::optional<unsigned> vendor = hexUpTo(s.substr(0, colon), 0xFFFF);
    const std::optional<unsigned> device = hexUpTo(s.substr(colon + 1), 0xFFFF);
    if (!vendor || !device) return std::nullopt;
    return PciIdPair{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*device)};
}

// For example, vendor 0x1002, device 0x73BF, subsystem device 0x2222 from vendor 0x1111 and
// revision 0xC1 give PCI\VEN_1002&DEV_73BF&SUBSYS_22221111&REV_C1; the subsystem's device precedes
// its vendor.
std::string pnpString(const PciIdentity& id) {
    std::string out = "PCI\\VEN_";
    appendHex(out, id.vendor, 4);
    out += "&DEV_";
    appendHex(out, id.device, 4);
    if (id.subsystem) {
        out += "&SUBSYS_";
        appendHex(out, id.subsystem->device, 4);
        appendHex(out, id.subsystem->vendor, 4);
    }
    if (id.revision) {
        out += "&REV_";
        appendHex(out, *id.revision, 2);
    }
    return out;
}

// Comment lines are skipped. The first comma-less line seen before any entry becomes the version,
// and later comma-less lines or lines with one comma are ignored. The name is the trimmed rest
// after the second comma, so it may contain commas.
MarketingNames parseAmdgpuIds(std::string_view input) {
    MarketingNames names;
    bool versionSeen = false;
    for (const std::string_view line : text::lines(input)) {
        if (line.front() == '#') continue;
        const std::size_t first = line.find(',');
        if (first == std::string_view::npos) {
            if (!versionSeen && names.entries.empty()) names.version = std::string(line);
            versionSeen = true;
            continue;
        }
        const std::size_t second = line.find(',', first + 1);
        if (second == std::string_view::npos) continue;
        const std::optional<unsigned> device = hexUpTo(text::trim(line.substr(0, first)), 0xFFFF);
        const std::optional<unsigned> revision =
            hexUpTo(text::trim(line.substr(first + 1, second - first - 1)), 0xFF);
        const std::string_view name = text::trim(line.substr(second + 1));
        if (!device || !revision || name.empty()) continue;
        names.entries.push_back(
            {static_cast<std::uint16_t>(*device), static_cast<std::uint8_t>(*revision), std::string(name)});
    }
    return names;
}

// Linear search in file order; the first entry matching both device and revision wins.
std::optional<std::string> findMarketingName(const MarketingNames& names, std::uint16_t device,
                                             std::uint8_t revision) {
    for (const MarketingName& entry : names.entries) {
        if (entry.device == device && entry.revision == revision) return entry.name;
    }
    return std::nullopt;
}

}  // namespace amdgpu
