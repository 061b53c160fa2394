// Building the ten questions of a round and keeping them in photo_query.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "app/database.h"
#include "engine/console.h"
#include "quiz/question_builder.h"
#include "quiz/question_store.h"
#include "quiz/quiz_words.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace wordlark::quiz {
namespace {

using testing::TempDir;

// Words with capitals in several places, so lower-casing shows.
std::vector<std::string> mixedCaseWords(int n) {
    std::vector<std::string> out;
    auto list = testing::generatedList("Wd", n, false);
    for (size_t i = 0; i < list.size(); ++i) {
        std::string w = list[i]["en"].get<std::string>();
        // Every second word gets a capital at its end as well. The shift from 'a' to 'A' is right
        // only for a word that ends in a lower-case ASCII letter.
        if (i % 2) w.back() = static_cast<char>(w.back() - 'a' + 'A');
        out.push_back(w);
    }
    return out;
}

// Looks for ASCII capitals only: digits, an empty string and the bytes of accented letters all
// pass.
bool isLower(const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Each test works on a database file of its own. dir_ is declared before db_, so the connection
// object is destroyed before the folder that holds its file.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.path() + "/voc.sqlite";
        ASSERT_TRUE(testing::writeQuizDatabase(path_));
        ASSERT_TRUE(db_.open(path_));
    }
    // Gives -1 when the table cannot be read, so that a failed query is not taken for an empty
    // table.
    int rowCount() {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_.handle(), "SELECT count(*) FROM photo_query", -1, &st, nullptr);
        int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
    // A failed ASSERT here leaves only this helper; the test that called it is marked as failed
    // but runs on.
    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(db_.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    TempDir dir_;
    std::string path_;
    Database db_;
};

TEST_F(StoreTest, TenRowsEachWithItsAnswerInExactlyOneSlotAmongThreeOtherWords) {
    auto words = mixedCaseWords(31);
    std::set<std::string> known;
    // The questions come back in lower case, so the source words are lowered the same way before
    // they are compared.
    for (const auto& w : words) known.insert(lowerLetters(w));
    QuestionStore store(&db_);
    // The three builds go into the same store, so the second and third also show that ten rows
    // replace ten rows and do not add to them.
    for (std::uint64_t seed : {1u, 2u, 99u}) {
        engine::Random rng;
        rng.seed(seed);
        ASSERT_TRUE(store.replaceAll(drawQuestions(words, rng)));
        EXPECT_EQ(rowCount(), 10);
        std::set<std::string> answers;
        for (int n = 1; n <= 10; ++n) {
            auto q = store.fetch(n);
            ASSERT_TRUE(q) << n;
            EXPECT_EQ(q->num, n);
            answers.insert(q->answer);
            // The answer fills one slot, and the set below must hold four words. Together they
            // rule out a wrong word that repeats the answer or another wrong word.
            EXPECT_EQ(std::count(q->words.begin(), q->words.end(), q->answer), 1) << n;
            std::set<std::string> slotWords(q->words.begin(), q->words.end());
            EXPECT_EQ(slotWords.size(), 4u) << "three different other words in question " << n;
            for (const auto& w : q->words) {
                EXPECT_TRUE(isLower(w)) << w;
                EXPECT_TRUE(known.count(w)) << w;
            }
        }
        EXPECT_EQ(answers.size(), 10u);
        EXPECT_FALSE(store.fetch(11));
    }
}

TEST(QuestionBuilder, TheAnswerTakesEachSlotAboutEquallyOften) {
    auto words = mixedCaseWords(18);  // the shortest list a grid uses
    std::array<int, 4> bySlot{};
    const int builds = 400;
    // Fixed seeds make the counts the same on every run, so this test cannot fail now and then by
    // chance.
    for (int seed = 1; seed <= builds; ++seed) {
        engine::Random rng;
        rng.seed(static_cast<std::uint64_t>(seed));
        for (const auto& q : drawQuestions(words, rng))
            for (size_t s = 0; s < 4; ++s) bySlot[s] += q.words[s] == q.answer;
    }
    // 400 builds of ten questions give 4000 answers, so 1000 are expected in each slot. Counts of
    // 1030, 970, 1000 and 1000 would give 0.9 + 0.9 = 1.8, far below the limit.
    double expected = builds * 10 / 4.0, chi2 = 0;
    for (int n : bySlot) chi2 += (n - expected) * (n - expected) / expected;
    // Three degrees of freedom: above 16.27 happens by chance once in a thousand.
    EXPECT_LT(chi2, 16.27) << bySlot[0] << " " << bySlot[1] << " " << bySlot[2] << " " << bySlot[3];
}

TEST(QuestionBuilder, ShuffleLeavesEveryItemEquallyLikelyAnywhere) {
    // An item may stay where it was (a shuffle that always moves every item would never leave it).
    const int n = 5, runs = 5000;
    // Indexed as at[item][position]: how often each letter ended at each place.
    std::array<std::array<int, n>, n> at{};
    engine::Random rng;
    rng.seed(7);
    // Each run shuffles a fresh list in the same starting order, while the one generator runs on.
    // A bias tied to the starting place therefore adds up instead of averaging out.
    for (int r = 0; r < runs; ++r) {
        std::vector<std::string> v{"a", "b", "c", "d", "e"};
        shuffle(v, rng);
        for (int p = 0; p < n; ++p)
            ++at[static_cast<size_t>(v[static_cast<size_t>(p)][0] - 'a')][static_cast<size_t>(p)];
    }
    double expected = runs / double(n);
    for (int item = 0; item < n; ++item) {
        double chi2 = 0;
        for (int p = 0; p < n; ++p) chi2 += (at[item][p] - expected) * (at[item][p] - expected) / expected;
        EXPECT_LT(chi2, 18.47) << "item " << item;  // four degrees of freedom, one in a thousand
    }
}

// The second case holds a capital outside A to Z, which must come back unchanged, as must the
// hyphen and the digit.
TEST(QuestionBuilder, LowerCasesLettersOnly) {
    EXPECT_EQ(lowerLetters("HippoPotAMUS"), "hippopotamus");
    EXPECT_EQ(lowerLetters("Ab-Ç9"), "ab-Ç9");
}

// Ten questions need ten different answers, so ten words is the least that works: nine give
// nothing at all, not a shorter round.
TEST(QuestionBuilder, TooFewWordsGiveNoQuestions) {
    engine::Random rng;
    EXPECT_TRUE(drawQuestions(mixedCaseWords(9), rng).empty());
    EXPECT_EQ(drawQuestions(mixedCaseWords(10), rng).size(), 10u);
}

TEST_F(StoreTest, ValuesAreStoredAsGivenNeverAsSql) {
    QuestionStore store(&db_);
    // The quotes and the DROP TABLE text would break or change the statement if the words were
    // pasted into it; they come back unchanged only when handled as plain values.
    Question q{1, {"o'clock", "'); DROP TABLE photo_query; --", "a\"b", "x"}, "o'clock"};
    ASSERT_TRUE(store.replaceAll({q}));
    auto back = store.fetch(1);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, q);
}

TEST_F(StoreTest, ABuildDeletesTheRowsOfTheRoundBefore) {
    // No question of a build has number 42, so this row can go only by being deleted, not by being
    // overwritten.
    exec("INSERT INTO photo_query VALUES (42, 'a', 'b', 'c', 'd', 'a')");
    QuestionStore store(&db_);
    engine::Random rng;
    ASSERT_TRUE(store.replaceAll(drawQuestions(mixedCaseWords(12), rng)));
    EXPECT_EQ(rowCount(), 10);
    EXPECT_FALSE(store.fetch(42));
}

TEST_F(StoreTest, AFailedWriteLeavesThePreviousQuestionsWhole) {
    QuestionStore store(&db_);
    engine::Random rng;
    auto first = drawQuestions(mixedCaseWords(12), rng);
    ASSERT_TRUE(store.replaceAll(first));
    // The trigger refuses question 5 alone, so the build fails partway. The old ten can only be
    // whole afterwards if everything the failed build did is undone together.
    exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON photo_query WHEN NEW.num = 5 BEGIN SELECT RAISE(ABORT, "
        "'refused'); END");
    std::string error;
    EXPECT_FALSE(store.replaceAll(drawQuestions(mixedCaseWords(12), rng), &error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    EXPECT_EQ(rowCount(), 10);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(store.fetch(n), first[static_cast<size_t>(n - 1)]);
    // The store is still usable afterwards (no transaction left open).
    exec("DROP TRIGGER refuse");
    EXPECT_TRUE(store.replaceAll(first));
}

TEST_F(StoreTest, QuestionNumbersCompareAsNumbers) {
    // The number is given as the text '03', which differs from '3' as text. The row is found only
    // if the two are compared as numbers.
    exec("INSERT INTO photo_query VALUES ('03', 'a', 'b', 'c', 'd', 'c')");
    QuestionStore store(&db_);
    auto q = store.fetch(3);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->answer, "c");
    std::string error;
    EXPECT_FALSE(store.fetch(4, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(StoreTest, UnusableDatabasesAreReportedNotUsed) {
    std::string why;
    EXPECT_FALSE(QuestionStore(nullptr).usable(&why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(QuestionStore(nullptr).replaceAll({}));
    EXPECT_FALSE(QuestionStore(nullptr).fetch(1));

    exec("DROP TABLE photo_query");
    EXPECT_FALSE(QuestionStore(&db_).usable(&why));
    // This table differs from the usable one in its last column's name. The store needs the
    // spelling "anwer", so correcting it in one place alone would make the table unusable.
    exec(
        "CREATE TABLE photo_query (num INTEGER, photo1 TEXT, photo2 TEXT, photo3 TEXT, photo4 TEXT, answer "
        "TEXT)");
    EXPECT_FALSE(QuestionStore(&db_).usable(&why)) << "the answer column is spelt anwer";
    EXPECT_NE(why.find("anwer"), std::string::npos) << why;
}

TEST(QuizWords, KeepsUsableWordsInOrderAndReportsTheRest) {
    engine::Console console;
    // Seven items, two kept. The other five each cost one console line: no "en", an empty one, a
    // number, an item that is not an object, and the repeated Cat. Items are counted from 1 in the
    // messages.
    nlohmann::json list = nlohmann::json::parse(
        R"([{"en":"Cat"},{"zh-Hant":"x"},{"en":""},{"en":3},"dog",{"en":"Cat"},{"en":"Emu"}])");
    auto words = quizWords(list, "animals.json", console);
    EXPECT_EQ(words, (std::vector<std::string>{"Cat", "Emu"}));
    EXPECT_EQ(console.lines().size(), 5u);
    EXPECT_TRUE(console.contains("quiz: item 2 of animals.json has no English word; it is left out"));
    EXPECT_TRUE(console.contains("quiz: \"Cat\" appears twice in animals.json; the repeat is left out"));
    EXPECT_TRUE(quizWords(nlohmann::json::object(), "food.json", console).empty());
}

// The store asks the database for its connection at every use: one closed under it is reported, not used
// through a handle that has gone, and one opened again is used again.
TEST_F(StoreTest, ADatabaseClosedAndOpenedAgainUnderTheStoreIsFollowed) {
    QuestionStore store(&db_);
    ASSERT_TRUE(store.replaceAll({Question{1, {"a", "b", "c", "d"}, "a"}}));
    // The store was built on the Database object, not on its connection, so it must notice the
    // close without being told.
    db_.close();
    std::string why;
    EXPECT_FALSE(store.usable(&why));
    EXPECT_EQ(why, "the quiz database is not open");
    EXPECT_FALSE(store.fetch(1));
    // The same file is opened again, so question 1, written before the close, is still there to be
    // read.
    ASSERT_TRUE(db_.open(path_));
    auto q = store.fetch(1);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->answer, "a");
}

}  // namespace
}  // namespace wordlark::quiz
