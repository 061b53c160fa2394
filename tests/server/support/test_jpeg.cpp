/*
 * Builds a one-component JPEG in memory, marker by marker. greyJpeg() sends the segments through
 * appendSegment(), which adds marker and length, and writes the start marker, scan data and end
 * marker bare. The tables come before the scan that uses them.
 */
#include "support/test_jpeg.h"

namespace rankd::test {
namespace {

void append(std::string& out, std::initializer_list<int> bytes) {
    for (const int b : bytes) out.push_back(static_cast<char>(b));
}

void appendSegment(std::string& out, int marker, const std::string& body) {
    // The length counts its own two bytes but not the marker: the 6-byte scan header gets 0x00
    // 0x08.
    const std::size_t length = body.size() + 2;
    append(out, {0xFF, marker, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF)});
    out += body;
}

}  // namespace

std::string greyJpeg(std::uint16_t width, std::uint16_t height) {
    std::string jpeg;
    append(jpeg, {0xFF, 0xD8});
    // The explicit 14 is needed because the text holds NUL bytes.
    appendSegment(jpeg, 0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    std::string quantisation(1, '\0');  // 8-bit table 0
    quantisation.append(64, '\x01');
    appendSegment(jpeg, 0xDB, quantisation);
    std::string frame;
    // Height comes before width, high byte first: 300 is written as 1, 44.
    append(frame, {8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 1, 1, 0x11, 0});
    appendSegment(jpeg, 0xC0, frame);
    // One code of length 1 in each table: DC "difference category 0" and AC "end of block".
    std::string dcTable;
    append(dcTable, {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    appendSegment(jpeg, 0xC4, dcTable);
    std::string acTable;
    append(acTable, {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    appendSegment(jpeg, 0xC4, acTable);
    std::string scan;
    append(scan, {1, 1, 0x00, 0, 63, 0});
    appendSegment(jpeg, 0xDA, scan);
    append(jpeg, {0x3F});  // bits 0 (DC 0) and 0 (EOB), padded with ones
    append(jpeg, {0xFF, 0xD9});
    return jpeg;
}

}  // namespace rankd::test
