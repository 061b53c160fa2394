// The card viewer as it meets a child on a phone, a 16:10 tablet and an iPad: the letter row centred under
// the picture whatever the word's length, the faces kept clear of the keys while they fly, and the card
// fading in with the screen instead of standing over the grid during the cross-fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cards_support.h"
#include "support/picture_pixels.h"

using namespace wordlark;
using namespace wordlark::testing;

namespace {

struct Device {
    const char* name;
    HarnessOptions options;
};

std::vector<Device> devices(const std::string& resources) {
    HarnessOptions phone{.pixelWidth = 1080, .pixelHeight = 2400, .resourceDir = resources};
    HarnessOptions tablet{.pixelWidth = 1600, .pixelHeight = 2560, .resourceDir = resources};
    HarnessOptions ipad{
        .model = "iPad13,1", .pixelWidth = 1640, .pixelHeight = 2360, .resourceDir = resources};
    return {{"phone", phone}, {"tablet", tablet}, {"ipad", ipad}};
}

FixtureContent fitContent() {
    FixtureContent c;
    c.animals = listOf(
        {word("Cat", true), word("Giraffe"), word("Elephant"), word("Strawberry"), word("Hippopotamus")},
        "ani", 31);
    return c;
}

struct CardFit : ::testing::Test {
    CardsResources res{fitContent()};
};

struct Box {
    float left, top, right, bottom;
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

Box boxOf(const engine::DisplayObject& o, engine::Vec2 centre) {
    const float w = o.width * std::fabs(o.xScale) / 2, h = o.height * std::fabs(o.yScale) / 2;
    return {centre.x - w, centre.y - h, centre.x + w, centre.y + h};
}

std::string shotPath(const std::string& name) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/wordlark_card_fit";
    std::filesystem::create_directories(dir);
    return dir + "/" + name + ".png";
}

}  // namespace

// Every word's row of circles, and the letters that drop into it, stand centred on the screen and inside
// it: short words with the large circles, words of eight letters or more with the small ones.
TEST_F(CardFit, TheLetterRowIsCentredAndInsideTheScreenForEveryWordLength) {
    struct Case {
        int position;
        int n;
        float size, spacing;
    } cases[] = {{1, 3, 30, 32}, {2, 7, 30, 32}, {3, 8, 24, 26}, {4, 10, 24, 26}, {5, 12, 24, 26}};
    for (const auto& device : devices(res.path)) {
        Harness h{device.options};
        const float W = h.app().W(), H = h.app().H();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(device.name) + ", " + std::to_string(c.n) + " letters");
            const double t0 = openCard(h, "animals", c.position);
            runUntil(h, t0, wordSpokenAt(c.n));
            auto circles = h.findPictures("images/green_circle.png");
            ASSERT_EQ(circles.size(), static_cast<size_t>(c.n));
            const float first = circles.front()->x, last = circles.back()->x;
            EXPECT_NEAR((first + last) / 2, W / 2, 0.01f) << "the row's middle is the screen's";
            EXPECT_GE(first - c.size / 2, 0) << "the first circle is whole on the screen";
            EXPECT_LE(last + c.size / 2, W) << "and so is the last";
            for (size_t i = 0; i < circles.size(); ++i) {
                EXPECT_FLOAT_EQ(circles[i]->width, c.size);
                EXPECT_FLOAT_EQ(circles[i]->y, H - 180);
                if (i > 0) {
                    EXPECT_FLOAT_EQ(circles[i]->x - circles[i - 1]->x, c.spacing);
                }
            }
            auto letters = slotTexts(h);
            ASSERT_EQ(letters.size(), static_cast<size_t>(c.n));
            for (size_t i = 0; i < letters.size(); ++i) EXPECT_FLOAT_EQ(letters[i]->x, circles[i]->x);
            h.eng().scenes.gotoScene("scr_animals_list", {engine::Transition::None, 0, {}});
            h.frames(1);
        }
    }
}

// A right or a wrong letter sends its face up; on its whole way out and back the face covers no key, so
// the child sees every key while the next one is typed.
// (The shipped content, as a child meets it: the first fruit, "strawberry".)
TEST(CardFitShipped, TheFacesNeverCoverAKeyWhileTheyFly) {
    for (const auto& device : devices({})) {
        for (const bool right : {true, false}) {
            SCOPED_TRACE(std::string(device.name) + (right ? ", a right letter" : ", a wrong letter"));
            Harness h{device.options};
            const std::string word = itemWord(h.app().myapp.fruit_list.at(0));
            const char letter = right ? word.front() : 'z';
            ASSERT_EQ(word.find('z'), std::string::npos);
            const double t0 = openCard(h, "fruits", 1);
            runUntil(h, t0, exerciseAt(static_cast<int>(word.size())) + 1);
            ASSERT_TRUE(h.tapPicture(keyPicture(letter)));
            const char* picture = right ? "images/face_happy.png" : "images/face_sad.png";
            auto* face = h.findPictures(picture, false).front();
            float biggest = 0;
            for (int frame = 0; frame < 120; ++frame) {
                h.frames(1);
                biggest = std::max(biggest, face->xScale);
                const Box f = boxOf(*face, h.centre(*face));
                for (char k = 'a'; k <= 'z'; ++k) {
                    auto* key = h.findPicture(keyPicture(k));
                    ASSERT_NE(key, nullptr) << k;
                    ASSERT_FALSE(f.overlaps(boxOf(*key, h.centre(*key))))
                        << "frame " << frame << ": the face covers the key " << k;
                }
                if (frame == 88)
                    h.shot(shotPath(std::string("face_") + device.name + (right ? "_right" : "_wrong")));
            }
            EXPECT_GT(biggest, 2.9f) << "the face still grows to three times its size";
            EXPECT_GT(h.findPictures(picture, false).front()->alpha, 0.99f);
        }
    }
}

// During the cross-fade from the grid the card comes in with its screen: the picture, the title and the
// letter circles are no more opaque than the screen that holds them, and fully there once it is.
TEST(CardFitShipped, TheCardFadesInWithItsScreen) {
    for (const auto& device : devices({})) {
        SCOPED_TRACE(device.name);
        Harness h{device.options};
        openGrid(h, "scr_animals_list");
        const std::string word = itemWord(h.app().values.animals_list.at(0));
        openCard(h, "animals", 1);
        auto& screen = h.eng().scenes.find("scr_vocabulary")->view();
        // The card's picture, not the grid's cell of the same animal.
        engine::DisplayObject* photo = nullptr;
        for (auto* o : h.findPictures("images/animals/" + word + ".png", false))
            for (auto* p = o->parent(); p; p = p->parent())
                if (p == h.eng().stage.overlay.get()) photo = o;
        ASSERT_NE(photo, nullptr);
        auto opacity = [](const engine::DisplayObject& o) {
            float a = o.alpha;
            for (auto* p = o.parent(); p; p = p->parent()) a *= p->alpha;
            return a;
        };
        bool sawHalfway = false;
        while (h.eng().scenes.transitioning()) {
            h.frames(1);
            if (!h.eng().scenes.transitioning()) break;
            EXPECT_LE(opacity(*photo), screen.alpha + 1e-4f) << "the picture stands out of its screen";
            for (auto* circle : h.findPictures("images/green_circle.png", false))
                EXPECT_LE(opacity(*circle), screen.alpha + 1e-4f);
            if (!sawHalfway && screen.alpha > 0.3f && screen.alpha < 0.7f) {
                sawHalfway = true;
                h.shot(shotPath(std::string("fade_") + device.name));
            }
        }
        h.frames(1);
        EXPECT_FLOAT_EQ(opacity(*photo), 1.0f);
        EXPECT_TRUE(sawHalfway);
    }
}
