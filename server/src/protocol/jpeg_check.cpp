/*
 * Walks the marker chain of a JPEG held in memory and accepts it only when the walk ends exactly
 * on the last byte. One position moves through the data: a marker is read, its segment length is
 * checked against the bytes left, and the segment is jumped over. Frame headers are also checked
 * for size and component count, and after a scan header the compressed data is searched for the
 * next real marker. Reader does no bounds checks in at() and be16(), so its callers must prove the
 * range first.
 */
#include "protocol/jpeg_check.h"

#include <cstdint>
#include <cstring>

namespace rankd {
namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kTem = 0x01;
constexpr std::uint8_t kStuffedZero = 0x00;

bool isRestart(std::uint8_t m) { return m >= 0xD0 && m <= 0xD7; }

// Start-of-frame markers C0..CF, except DHT (C4), JPG (C8) and DAC (CC).
bool isFrameHeader(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::size_t size() const { return bytes_.size(); }
    // The cast matters where char is signed: 0xFF would otherwise read as -1 and never equal
    // kMarkerPrefix.
    std::uint8_t at(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }
    // Big-endian, as JPEG stores its numbers: bytes 0x01 0x2C give 300. Both i and i + 1 must be
    // in range.
    std::uint16_t be16(std::size_t i) const { return static_cast<std::uint16_t>(at(i) << 8 | at(i + 1)); }

    // Position of the next marker (its 0xFF) at or after `pos` inside entropy-coded data, where
    // 0xFF 0x00 is a stuffed byte and restart markers belong to the data; size() when there is none.
    std::size_t nextMarkerInScan(std::size_t pos) const {
        while (pos < bytes_.size()) {
            const void* hit = std::memchr(bytes_.data() + pos, kMarkerPrefix, bytes_.size() - pos);
            if (hit == nullptr) return bytes_.size();
            pos = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes_.data());
            // A 0xFF in the last byte has no marker code after it, so it counts as no marker at
            // all.
            if (pos + 1 >= bytes_.size()) return bytes_.size();
            const std::uint8_t next = at(pos + 1);
            if (next == kStuffedZero || isRestart(next)) {
                pos += 2;
            } else if (next == kMarkerPrefix) {
                // Steps by one byte only, because the second 0xFF may itself start the marker: in
                // FF FF D9 the second FF is returned.
                ++pos;  // fill byte before a marker
            } else {
                return pos;
            }
        }
        return bytes_.size();
    }

private:
    std::string_view bytes_;
};

bool isSaneFrameHeader(const Reader& r, std::size_t body, std::uint16_t length) {
    constexpr std::uint16_t kFixedPart = 8;  // length, precision, height, width, component count
    // The caller has checked that `length` bytes exist from `body` on, so this minimum also keeps
    // the reads up to body + 7 in range.
    if (length < kFixedPart) return false;
    const std::uint16_t height = r.be16(body + 3);
    const std::uint16_t width = r.be16(body + 5);
    const std::uint8_t components = r.at(body + 7);
    if (components != 1 && components != 3 && components != 4) return false;
    // Three bytes describe each component, so the only lengths accepted are 11, 17 and 20 for 1, 3
    // and 4 components.
    if (length != kFixedPart + 3 * components) return false;
    return height >= 1 && width >= 1 && height <= kMaxJpegSide && width <= kMaxJpegSide;
}

}  // namespace

bool isWellFormedJpeg(std::string_view bytes) {
    const Reader r(bytes);
    if (r.size() < 4 || r.at(0) != kMarkerPrefix || r.at(1) != kSoi) return false;

    bool seenFrame = false;
    bool seenScan = false;
    std::size_t pos = 2;
    while (true) {
        // Also ends the walk when a scan ran to the end of the data without meeting a marker.
        if (pos >= r.size() || r.at(pos) != kMarkerPrefix) return false;
        while (pos < r.size() && r.at(pos) == kMarkerPrefix) ++pos;  // fill bytes
        if (pos >= r.size()) return false;
        const std::uint8_t marker = r.at(pos++);

        // pos is already past the marker code, so equality with size() means that nothing follows
        // EOI.
        if (marker == kEoi) return seenFrame && seenScan && pos == r.size();
        if (marker == kSoi || marker == kStuffedZero) return false;
        if (isRestart(marker) || marker == kTem) continue;  // markers without a segment

        if (r.size() - pos < 2) return false;
        const std::uint16_t length = r.be16(pos);
        // The length counts its own two bytes, hence the minimum of 2. Comparing with the bytes
        // left avoids adding to pos before the segment is known to fit.
        if (length < 2 || r.size() - pos < length) return false;

        if (isFrameHeader(marker)) {
            if (seenFrame || !isSaneFrameHeader(r, pos, length)) return false;
            seenFrame = true;
        }
        pos += length;
        if (marker == kSos) {
            constexpr std::uint16_t kShortestScanHeader = 8;  // one component
            if (!seenFrame || length < kShortestScanHeader) return false;
            seenScan = true;
            // The search starts after the scan header, and the loop goes on from the marker found,
            // so an image with several scans passes through here once for each.
            pos = r.nextMarkerInScan(pos);
        }
    }
}

}  // namespace rankd
