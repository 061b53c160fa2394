/*
 * Runs isWellFormedJpeg on a generated grey image, on a variant that must still pass, and on a
 * table of inputs that must be refused. One parameterised test serves the whole table, and each
 * row builds its own string, so no row can affect another. The edits lean on the layout of
 * greyJpeg(): SOI in the first two bytes, EOI in the last two, and in between an APP0 segment and
 * a 13-byte frame header that markerAt finds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "protocol/jpeg_check.h"
#include "support/case_name.h"
#include "support/test_jpeg.h"

namespace rankd {
namespace {

// Offset of the first marker `marker` in `jpeg`.
std::size_t markerAt(const std::string& jpeg, unsigned char marker) {
    // Writing the bound as i + 1 < size keeps the loop from running on an empty string, where size
    // - 1 would wrap round to a huge number.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        // The casts matter where char is signed: a stored 0xFF would then be -1 and never equal
        // 0xFF.
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == marker)
            return i;
    }
    return std::string::npos;
}

TEST(JpegCheckTest, AcceptsAWholeImage) { EXPECT_TRUE(isWellFormedJpeg(test::greyJpeg())); }

TEST(JpegCheckTest, AcceptsStuffedBytesRestartMarkersAndFillBytesInTheScan) {
    std::string jpeg = test::greyJpeg();
    const std::size_t eoi = jpeg.size() - 2;
    // Goes in just before EOI, at the end of the scan data. FF 00 is a stuffed data byte, FF D0 a
    // restart marker, and the last FF becomes a fill byte in front of EOI's own FF. The length 8
    // is given because the literal holds a zero byte, at which it would otherwise end.
    jpeg.insert(eoi, std::string("\x12\xFF\x00\x34\xFF\xD0\x56\xFF", 8));
    EXPECT_TRUE(isWellFormedJpeg(jpeg));
}

struct Damage {
    const char* what;
    // A function rather than a finished string, so the image is made when the case runs and not
    // while the table is being built.
    std::function<std::string()> make;
};

class DamagedJpegTest : public testing::TestWithParam<Damage> {};

TEST_P(DamagedJpegTest, IsRefused) { EXPECT_FALSE(isWellFormedJpeg(GetParam().make())) << GetParam().what; }

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedJpegTest,
    testing::Values(Damage{"empty", [] { return std::string(); }},
                    Damage{"not a JPEG", [] { return std::string("\x89PNG\r\n\x1a\n", 8); }},
                    Damage{"only SOI and EOI", [] { return std::string("\xFF\xD8\xFF\xD9", 4); }},
                    Damage{"missing EOI",
                           [] {
                               auto j = test::greyJpeg();
                               j.resize(j.size() - 2);
                               return j;
                           }},
                    Damage{"cut inside a segment",
                           [] {
                               auto j = test::greyJpeg();
                               j.resize(40);
                               return j;
                           }},
                    Damage{"bytes after EOI", [] { return test::greyJpeg() + "x"; }},
                    Damage{"zero width", [] { return test::greyJpeg(0, 8); }},
                    Damage{"zero height", [] { return test::greyJpeg(8, 0); }},
                    Damage{"too wide", [] { return test::greyJpeg(kMaxJpegSide + 1, 8); }},
                    Damage{"segment length past the end",
                           [] {
                               auto j = test::greyJpeg();
                               const auto app0 = markerAt(j, 0xE0);
                               // A segment is its two marker bytes, then a big-endian length.
                               // Setting the high byte to 0x7F claims at least 0x7F00 = 32512
                               // bytes.
                               j[app0 + 2] = '\x7F';
                               return j;
                           }},
                    Damage{"segment length below two",
                           [] {
                               auto j = test::greyJpeg();
                               const auto app0 = markerAt(j, 0xE0);
                               // The length counts its own two bytes, so 2 is the smallest legal
                               // value and the 1 written here cannot be true.
                               j[app0 + 2] = '\0';
                               j[app0 + 3] = '\1';
                               return j;
                           }},
                    Damage{"no frame header",
                           [] {
                               auto j = test::greyJpeg();
                               const auto sof = markerAt(j, 0xC0);
                               // Two marker bytes plus a segment of 11: length 2, precision 1,
                               // height 2, width 2, component count 1, and 3 for the single grey
                               // component.
                               j.erase(sof, 2 + 11);
                               return j;
                           }},
                    Damage{"scan before the frame",
                           [] {
                               auto j = test::greyJpeg();
                               const auto sof = markerAt(j, 0xC0);
                               // Copied before the erase, then put back in front of EOI, so the
                               // frame header is still there but comes after the scan.
                               const std::string frame = j.substr(sof, 13);
                               j.erase(sof, 13);
                               return j.insert(j.size() - 2, frame);
                           }},
                    Damage{"two frames",
                           [] {
                               auto j = test::greyJpeg();
                               const auto sof = markerAt(j, 0xC0);
                               // The copy lands directly before the original, so both headers are
                               // valid and agree; only their number is wrong.
                               return j.insert(sof, j.substr(sof, 13));
                           }},
                    Damage{"second SOI",
                           [] {
                               auto j = test::greyJpeg();
                               return j.insert(2, "\xFF\xD8");
                           }},
                    Damage{"garbage between segments",
                           [] {
                               auto j = test::greyJpeg();
                               // Offset 2 is right behind SOI, where the 0xFF of the next marker
                               // has to stand.
                               return j.insert(2, "x");
                           }}),
    test::kNameFromWhat);

}  // namespace
}  // namespace rankd
