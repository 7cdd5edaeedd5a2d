// SPDX-License-Identifier: GPL-3.0-or-later
// pp_od_clk_voltage differs per generation and per kernel version, and the kernel only prints the
// sections the card supports, so the reader takes each section on its own terms and fills only
// what it could read. A line it cannot read is counted, never guessed at.

#include "formats/OdClkVoltage.h"

#include <string_view>

#include "formats/Text.h"

namespace amdgpu {

namespace {

using text::Quantity;

// None holds before any header. Unknown holds after an unknown header or a line that does not fit
// its section; in both only a header is looked at.
enum class Section { None, Unknown, Sclk, Mclk, Curve, SclkOffset, VddgfxOffset, Cclk, Range };

// Header prefix of a per-core CCLK section; the core number follows it directly.
constexpr std::string_view kCclkCorePrefix = "CCLK_RANGE in Core";

// Takes the collapsed header name; OD_CCLK and a CCLK_RANGE in Core<n> header both fill the cclk
// levels.
Section sectionNamed(std::string_view name) {
    if (name == "OD_SCLK") return Section::Sclk;
    if (name == "OD_MCLK") return Section::Mclk;
    if (name == "OD_VDDC_CURVE") return Section::Curve;
    if (name == "OD_SCLK_OFFSET") return Section::SclkOffset;
    if (name == "OD_VDDGFX_OFFSET") return Section::VddgfxOffset;
    if (name == "OD_CCLK") return Section::Cclk;
    if (name.starts_with(kCclkCorePrefix)) return Section::Cclk;
    if (name == "OD_RANGE") return Section::Range;
    return Section::Unknown;
}

// "VDDC_CURVE_SCLK[2]" -> 2 when key has that base; nullopt when it has another base; -1 when it
// has the base but no readable index.
std::optional<int> indexedKey(std::string_view key, std::string_view base) {
    if (!key.starts_with(base)) return std::nullopt;
    const std::string_view rest = key.substr(base.size());
    // Fewer than three characters cannot hold "[d]"; e.g. a bare VDDC_CURVE_SCLK or
    // VDDC_CURVE_SCLK[x] gives -1, which readRange refuses, so the line is counted.
    if (rest.size() < 3 || rest.front() != '[' || rest.back() != ']') return -1;
    const std::optional<int> index = text::toInt(rest.substr(1, rest.size() - 2));
    if (!index || *index < 0) return -1;
    return index;
}

// Target of one range key: exactly one of single and indexed is set, index is used only with
// indexed, and both bounds must carry unit.
struct RangeSlot {
    std::optional<Range>* single = nullptr;
    std::vector<IndexedRange>* indexed = nullptr;
    int index = -1;
    std::string_view unit;
};

// Where a range key's values go; nullopt for keys this reader does not know.
std::optional<RangeSlot> rangeSlot(OdRanges& ranges, std::string_view key) {
    // Exact keys are tried before the indexed ones; the pointers refer into ranges, so a slot is
    // used only while that object lives.
    if (key == "SCLK") return RangeSlot{&ranges.sclk, nullptr, -1, "MHz"};
    if (key == "MCLK") return RangeSlot{&ranges.mclk, nullptr, -1, "MHz"};
    if (key == "VDDC") return RangeSlot{&ranges.vddc, nullptr, -1, "mV"};
    if (key == "SCLK_OFFSET") return RangeSlot{&ranges.sclkOffset, nullptr, -1, "MHz"};
    if (key == "VDDGFX_OFFSET") return RangeSlot{&ranges.vddgfxOffset, nullptr, -1, "mV"};
    if (key == "VDDC_CURVE") return RangeSlot{&ranges.vddcCurve, nullptr, -1, "mV"};
    if (key == "CCLK") return RangeSlot{&ranges.cclk, nullptr, -1, "MHz"};
    if (const auto i = indexedKey(key, "VDDC_CURVE_SCLK"))
        return RangeSlot{nullptr, &ranges.curveSclk, *i, "MHz"};
    if (const auto i = indexedKey(key, "VDDC_CURVE_VOLT"))
        return RangeSlot{nullptr, &ranges.curveVolt, *i, "mV"};
    return std::nullopt;
}

// Needs exactly two quantities in the slot's unit, with low not above high; e.g. "500MHz 2800MHz"
// for SCLK gives Range{500, 2800}. A key already filled, or an indexed key repeated or without
// index, is refused so the first reading stands.
bool readRange(const RangeSlot& slot, std::string_view rest) {
    const auto values = text::quantities(rest);
    if (!values || values->size() != 2) return false;
    const Quantity& low = (*values)[0];
    const Quantity& high = (*values)[1];
    if (!text::unitIs(low.unit, slot.unit) || !text::unitIs(high.unit, slot.unit)) return false;
    if (low.value > high.value) return false;
    const Range range{low.value, high.value};
    if (slot.single != nullptr) {
        if (slot.single->has_value()) return false;
        *slot.single = range;
        return true;
    }
    if (slot.index < 0 || findRange(*slot.indexed, slot.index) != nullptr) return false;
    slot.indexed->push_back({slot.index, range});
    return true;
}

// A level's index is a non-negative integer before the colon; a line without a colon has none.
std::optional<int> levelIndex(const text::KeyedLine& line) {
    if (!line.hasColon) return std::nullopt;
    const std::optional<int> index = text::toInt(line.key);
    if (!index || *index < 0) return std::nullopt;
    return index;
}

// `<i>: <MHz>` or `<i>: <MHz> <mV>`.
bool readLevel(std::vector<ClockLevel>& levels, const text::KeyedLine& line) {
    const std::optional<int> index = levelIndex(line);
    const auto values = text::quantities(line.rest);
    // One or two values; a repeated index is refused, so the first line with that index is kept.
    if (!index || !values || values->empty() || values->size() > 2) return false;
    if (findLevel(levels, *index) != nullptr) return false;
    if (!text::unitIs((*values)[0].unit, "MHz")) return false;
    ClockLevel level{*index, (*values)[0].value, std::nullopt};
    if (values->size() == 2) {
        if (!text::unitIs((*values)[1].unit, "mV")) return false;
        level.mv = (*values)[1].value;
    }
    levels.push_back(level);
    return true;
}

// `<i>: <MHz> <mV>` or, on RDNA3 before 6.7, `<i>: <mV>`.
bool readCurvePoint(std::vector<CurvePoint>& points, const text::KeyedLine& line) {
    const std::optional<int> index = levelIndex(line);
    const auto values = text::quantities(line.rest);
    if (!index || !values || values->empty() || values->size() > 2) return false;
    if (findPoint(points, *index) != nullptr) return false;
    // With a single value the clock stays empty; e.g. "1: 1800MHz 950mV" gives mhz 1800 and mv
    // 950, while "1: 950mV" gives only mv 950.
    CurvePoint point{*index, std::nullopt, 0};
    if (values->size() == 2) {
        if (!text::unitIs((*values)[0].unit, "MHz")) return false;
        point.mhz = (*values)[0].value;
    }
    if (!text::unitIs(values->back().unit, "mV")) return false;
    point.mv = values->back().value;
    points.push_back(point);
    return true;
}

// The lone value line of OD_SCLK_OFFSET ("0Mhz") or OD_VDDGFX_OFFSET ("-10mV"). The kernel prints
// exactly one; a second line means the text was damaged ("-2\05mV" reads as "-2" and "5mV"), and
// then neither is trusted.
bool readOffset(std::optional<int>& offset, const text::KeyedLine& line, std::string_view unit,
                int& linesSeen, int& unparsed) {
    // linesSeen is the parser's per-section counter. On the second line the first value is dropped
    // and counted here, and the caller counts this line because false is returned; later lines
    // have nothing left to drop.
    if (++linesSeen > 1) {
        if (offset.has_value()) ++unparsed;
        offset.reset();
        return false;
    }
    if (line.hasColon) return false;
    const auto values = text::quantities(line.rest);
    if (!values || values->size() != 1 || !text::unitIs((*values)[0].unit, unit)) return false;
    offset = (*values)[0].value;
    return true;
}

}  // namespace

OdClkVoltage parseOdClkVoltage(std::string_view input) {
    OdClkVoltage od;
    Section section = Section::None;
    int linesInSection = 0;
    std::string keyStorage;
    for (const std::string_view raw : text::lines(input)) {
        const text::KeyedLine line = text::splitKey(raw);
        const bool header = text::isHeader(line);
        // Outside a section this reader knows, only a header means anything.
        if (!header && (section == Section::None || section == Section::Unknown)) continue;
        const std::string_view key = text::collapseBlanks(line.key, keyStorage);
        // A name followed by nothing opens a section, except a range key cut short.
        if (header && !(section == Section::Range && rangeSlot(od.ranges, key))) {
            section = sectionNamed(key);
            linesInSection = 0;
            if (section == Section::Unknown) continue;
            od.recognised = true;
            // A per-core header must name a non-negative core, and only the first such header sets
            // cclkCore; another one, or an unreadable number, is counted.
            if (key.starts_with(kCclkCorePrefix)) {
                const std::optional<int> core =
                    text::toInt(key.substr(kCclkCorePrefix.size()));
                if (core && *core >= 0 && !od.cclkCore) {
                    od.cclkCore = core;
                } else {
                    ++od.unparsedLines;
                }
            }
            continue;
        }
        if (section == Section::None || section == Section::Unknown) continue;
        const bool rangeShaped = line.hasColon && text::isName(key);
        // Range lines must look like Name: …, and other sections' lines must start with a number.
        // A line of the wrong shape is counted, and the section becomes Unknown until the next
        // header.
        if (section == Section::Range ? !rangeShaped : !text::startsWithNumber(raw)) {
            section = Section::Unknown;
            ++od.unparsedLines;
            continue;
        }
        bool read = false;
        switch (section) {
            case Section::None:
            case Section::Unknown:
                break;
            case Section::Sclk:
                read = readLevel(od.sclk, line);
                break;
            case Section::Mclk:
                read = readLevel(od.mclk, line);
                break;
            case Section::Cclk:
                read = readLevel(od.cclk, line);
                break;
            case Section::Curve:
                read = readCurvePoint(od.vddcCurve, line);
                break;
            case Section::SclkOffset:
                read = readOffset(od.sclkOffsetMhz, line, "MHz", linesInSection, od.unparsedLines);
                break;
            case Section::VddgfxOffset:
                read = readOffset(od.vddgfxOffsetMv, line, "mV", linesInSection, od.unparsedLines);
                break;
            case Section::Range: {
                const std::optional<RangeSlot> slot = rangeSlot(od.ranges, key);
                // Range keys this reader does not know are skipped without being counted.
                if (!slot) continue;  // a key of a newer kernel
                read = readRange(*slot, line.rest);
                break;
            }
        }
        // Each line a known section could not read adds one to unparsedLines.
        if (!read) ++od.unparsedLines;
    }
    return od;
}

// Linear search returning the first match; the readers use these lookups to refuse a repeated
// index.
const ClockLevel* findLevel(const std::vector<ClockLevel>& levels, int index) {
    for (const ClockLevel& level : levels) {
        if (level.index == index) return &level;
    }
    return nullptr;
}

const CurvePoint* findPoint(const std::vector<CurvePoint>& points, int index) {
    for (const CurvePoint& point : points) {
        if (point.index == index) return &point;
    }
    return nullptr;
}

const Range* findRange(const std::vector<IndexedRange>& ranges, int index) {
    for (const IndexedRange& entry : ranges) {
        if (entry.index == index) return &entry.range;
    }
    return nullptr;
}

}  // namespace amdgpu
