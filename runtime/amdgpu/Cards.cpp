// SPDX-License-Identifier: GPL-3.0-or-later
// Card discovery. The id files are the first choice; trees that carry only device/uevent (some
// captures, some kernels' minimal sysfs) still give the ids through PCI_ID and PCI_SUBSYS_ID.

#include "Cards.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "PciNames.h"
#include "formats/Text.h"
#include "formats/Values.h"

namespace amdgpu {

namespace {

// The number after the prefix, the whole rest of the name: "card12" -> 12, "hwmon4" -> 4;
// connectors ("card0-DP-1"), render nodes and anything else -> nullopt.
std::optional<int> numberAfter(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    int n = 0;
    const std::string_view digits = name.substr(prefix.size());
    // This rejects an empty rest and a leading sign before the whole-number read. For example,
    // "card" and "card-1" both give nullopt, while "card12" gives 12.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;  // no sign
    if (text::readWhole(digits, n) != text::NumberRead::Ok) return std::nullopt;
    return n;
}

std::optional<int> cardNumber(const std::string& name) { return numberAfter(name, "card"); }
std::optional<int> hwmonNumber(const std::string& name) { return numberAfter(name, "hwmon"); }

// Any nonzero read error is reported as absence, the same as a missing file.
std::optional<std::string> readText(Attributes& files, const std::string& path) {
    ReadResult r = files.read(path);
    if (r.error != 0) return std::nullopt;
    return std::move(r.text);
}

// A missing file and an unparsable id both come back as nullopt, so callers cannot tell them
// apart.
std::optional<std::uint16_t> readHexId(Attributes& files, const std::string& path) {
    const auto text = readText(files, path);
    return text ? parseHexId(*text) : std::nullopt;
}

// Eight bytes hold four hex digits and the NUL with room to spare. Since a uint16 never exceeds
// FFFF, the output is never cut: 0x7 becomes "0007".
std::string hex4(std::uint16_t v) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", v);
    return buffer;
}

// The hwmon folder of the card, by the lowest number when there are several.
std::string findHwmon(Attributes& files, const std::string& device) {
    std::vector<std::string> names;
    if (files.list(device + "/hwmon", names) != 0) return {};
    std::optional<int> best;
    for (const auto& name : names) {
        const auto n = hwmonNumber(name);
        if (n && (!best || *n < *best)) best = n;
    }
    return best ? device + "/hwmon/hwmon" + std::to_string(*best) : std::string();
}

struct Found {
    Card card;
    // Kept beside the card rather than in it, because only discoverCards uses it, to choose the
    // primary card.
    bool bootVga = false;
};

std::optional<Found> probeCard(Attributes& files, int number, const MarketingNames& names) {
    Found found;
    Card& card = found.card;
    card.number = number;
    card.device = "class/drm/card" + std::to_string(number) + "/device";

    const auto uevent = readText(files, card.file("uevent"));
    // A card without a readable uevent, or whose DRIVER is not amdgpu, is skipped entirely.
    if (!uevent) return std::nullopt;
    const auto keys = parseUevent(*uevent);
    const auto driver = keys.find("DRIVER");
    if (driver == keys.end() || driver->second != "amdgpu") return std::nullopt;

    PciIdentity id;
    const auto pciId = keys.find("PCI_ID");
    const auto pair = pciId != keys.end() ? parsePciIdPair(pciId->second) : std::nullopt;
    const auto vendor = readHexId(files, card.file("vendor"));
    const auto device = readHexId(files, card.file("device"));
    // The vendor and device files count only as a pair: if either is missing, both ids come from
    // PCI_ID, and with neither source the card is skipped.
    if (vendor && device) {
        id.vendor = *vendor;
        id.device = *device;
    } else if (pair) {
        id.vendor = pair->vendor;
        id.device = pair->device;
    } else {
        return std::nullopt;
    }
    const auto subVendor = readHexId(files, card.file("subsystem_vendor"));
    const auto subDevice = readHexId(files, card.file("subsystem_device"));
    if (subVendor && subDevice) {
        id.subsystem = PciIdPair{*subVendor, *subDevice};
    } else if (const auto subsys = keys.find("PCI_SUBSYS_ID"); subsys != keys.end()) {
        id.subsystem = parsePciIdPair(subsys->second);
    }
    // A revision above 0xff cannot fit in the byte field, so it is left unset, and the
    // marketing-name lookup below is then skipped.
    if (const auto revision = readHexId(files, card.file("revision")); revision && *revision <= 0xff) {
        id.revision = static_cast<std::uint8_t>(*revision);
    }
    card.pnp = pnpString(id);
    card.pciDevice = id.device;

    // Naming falls through four sources in order: the marketing table, which needs a revision;
    // then product_name's first line; then the PCI database; and last the bare ids, for example
    // "AMD Radeon Graphics [1234:ABCD]".
    if (id.revision) {
        if (auto name = findMarketingName(names, id.device, *id.revision)) card.name = std::move(*name);
    }
    if (card.name.empty()) {
        if (const auto product = readText(files, card.file("product_name"))) {
            const auto lines = text::lines(*product);
            if (!lines.empty()) card.name = std::string(lines.front());
        }
    }
    if (card.name.empty()) {
        if (auto name = pciDatabaseName(id.vendor, id.device)) card.name = std::move(*name);
    }
    if (card.name.empty())
        card.name = "AMD Radeon Graphics [" + hex4(id.vendor) + ":" + hex4(id.device) + "]";

    // An unreadable or unparsable boot_vga counts as not the boot card.
    if (const auto boot = readText(files, card.file("boot_vga")))
        found.bootVga = parseBootVga(*boot).value_or(false);
    card.hwmon = findHwmon(files, card.device);
    return found;
}

}  // namespace

MarketingNames loadMarketingNames() {
    const char* named = std::getenv("TACHYON_AMDGPU_IDS");
    // A set, non-empty TACHYON_AMDGPU_IDS replaces the default path. A file that cannot be opened
    // gives no names, so naming falls to the later sources.
    std::ifstream file(named != nullptr && *named != '\0' ? named : kAmdgpuIdsPath, std::ios::binary);
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return parseAmdgpuIds(text.str());
}

std::vector<Card> discoverCards(Attributes& files, const MarketingNames& names) {
    std::vector<std::string> entries;
    // If class/drm cannot be listed, the result is no cards rather than an error.
    if (files.list("class/drm", entries) != 0) return {};
    std::vector<int> numbers;
    for (const auto& entry : entries) {
        if (const auto n = cardNumber(entry)) numbers.push_back(*n);
    }
    // card10 after card9: by number, not by name.
    std::sort(numbers.begin(), numbers.end());
    // Dropping repeated numbers means each card is probed only once.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

    std::vector<Found> found;
    for (const int n : numbers) {
        // A card that fails its probe is simply left out, so the card numbers in the result can
        // have gaps.
        if (auto card = probeCard(files, n, names)) found.push_back(std::move(*card));
    }
    std::vector<Card> cards;
    // Only the firmware's boot card is primary, and only among several; should two claim it, the
    // first keeps it.
    bool primaryGiven = found.size() < 2;
    for (auto& f : found) {
        f.card.multiGpuMode = !primaryGiven && f.bootVga ? MGPU_PRIMARY : MGPU_NONE;
        primaryGiven = primaryGiven || f.bootVga;
        cards.push_back(std::move(f.card));
    }
    return cards;
}

}  // namespace amdgpu
