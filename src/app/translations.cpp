/*
 * Holds the app's texts in two constant tables and looks them up by key and language. The first
 * table has a column for each entry of `kLanguageColumns` and answers an unknown language with an
 * empty text; the second has three columns and answers it in English. Both answer an unknown key
 * with an empty text. The key lists are made from the tables at compile time, so they cannot drift
 * from the rows. Nothing here changes at run time, so no call has to come before another.
 */
#include "app/translations.h"

#include <algorithm>
#include <cstddef>

namespace wordlark {

namespace {

// Ties the width of each row to the language list. A language added at the end of the list still
// compiles, with its column empty in the rows until they are filled; one taken out makes the rows
// too long and stops the build. Reordering the list compiles as well, but then every row has to be
// reordered with it.
constexpr std::size_t kColumns = kLanguageColumns.size();

// One key and its texts in the order of `kLanguageColumns`; an empty text marks a missing column.
struct Entry {
    // Compared exactly, with case and spaces: "Total Score" is found, "total score" is not. The
    // key is a name for the text and need not match its English: "Idle" reads "Record" and "Total
    // Score" reads "Score".
    std::string_view key;
    // Found by position alone, so a text left out in the middle of a row would shift those after
    // it into the wrong languages. A gap is written as "" to hold its place, as the "Level" row
    // does after its first three texts.
    std::array<std::string_view, kColumns> text;
};

// clang-format off
constexpr std::array<Entry, 24> kTable{{
    //  key            en                      zh-Hant          zh-Hans          ko                      ja                        es                             fr                                   de                      no                           it                                 ru                                 pt
    {"yes",         {"Yes",                  "是",            "是",            "예",                   "はい",                   "Sí",                          "Oui",                               "Ja",                   "Ja",                        "Sì",                              "Да",                              "Sim"}},
    {"no",          {"No",                   "否",            "否",            "아니요",               "いいえ",                 "No",                          "Non",                               "Nein",                 "Nei",                       "No",                              "Нет",                             "Não"}},
    {"adult",       {"Adult",                "成人",          "成人",          "성인",                 "大人",                   "Adulto",                      "Adulte",                            "Erwachsene",           "Voksen",                    "Adulto",                          "Взрослый",                        "Adulto"}},
    {"kids",        {"Kids",                 "儿童",          "儿童",          "어린이",               "子ども",                 "Niños",                       "Enfants",                           "Kinder",               "Barn",                      "Bambini",                         "Дети",                            "Crianças"}},
    {"easy",        {"Easy",                 "容易",          "容易",          "쉬움",                 "かんたん",               "Fácil",                       "Facile",                            "Leicht",               "Lett",                      "Facile",                          "Легко",                           "Fácil"}},
    {"medium",      {"Medium",               "中等",          "中等",          "보통",                 "ふつう",                 "Medio",                       "Moyen",                             "Mittel",               "Middels",                   "Medio",                           "Средне",                          "Médio"}},
    {"hard",        {"Hard",                 "困難",          "困难",          "어려움",               "むずかしい",             "Difícil",                     "Difficile",                         "Schwer",               "Vanskelig",                 "Difficile",                       "Сложно",                          "Difícil"}},
    {"expert",      {"Expert",               "專家",          "专家",          "전문가",               "エキスパート",           "Experto",                     "Expert",                            "Experte",              "Ekspert",                   "Esperto",                         "Эксперт",                         "Especialista"}},
    {"exit",        {"Exit the Application", "退出應用程序",  "退出应用程序",  "앱 종료",              "アプリを終了",           "Salir de la aplicación",      "Quitter l'application",             "Anwendung beenden",    "Avslutt appen",             "Esci dall'applicazione",          "Выйти из приложения",             "Sair do aplicativo"}},
    {"really",      {"Really Want to Exit?", "真的要退出",    "真的要退出",    "정말 종료하시겠습니까?", "本当に終了しますか？", "¿Seguro que quieres salir?",  "Voulez-vous vraiment quitter\u00a0?", "Wirklich beenden?",    "Vil du virkelig avslutte?", "Vuoi davvero uscire?",            "Вы действительно хотите выйти?",  "Deseja mesmo sair?"}},
    {"Player",      {"Player",               "姓名",          "姓名",          "플레이어",             "プレイヤー",             "Jugador",                     "Joueur",                            "Spieler",              "Spiller",                   "Giocatore",                       "Игрок",                           "Jogador"}},
    {"Name",        {"Name",                 "姓名",          "姓名",          "이름",                 "名前",                   "Nombre",                      "Nom",                               "Name",                 "Navn",                      "Nome",                            "Имя",                             "Nome"}},
    {"Gender",      {"Gender",               "性別",          "性別",          "성별",                 "性別",                   "Sexo",                        "Sexe",                              "Geschlecht",           "Kjønn",                     "Sesso",                           "Пол",                             "Sexo"}},
    {"Age",         {"Age",                  "年齡",          "年龄",          "나이",                 "年齢",                   "Edad",                        "Âge",                               "Alter",                "Alder",                     "Età",                             "Возраст",                         "Idade"}},
    {"Total Score", {"Score",                "總積分",        "总积分",        "점수",                 "スコア",                 "Puntuación",                  "Score",                             "Punkte",               "Poeng",                     "Punteggio",                       "Очки",                            "Pontuação"}},
    {"Level",       {"Level",                "級別",          "级别",          "",                     "",                       "",                            "",                                  "",                     "",                          "",                                "",                                ""}},
    {"Country",     {"Country",              "國家",          "国家",          "국가",                 "国",                     "País",                        "Pays",                              "Land",                 "Land",                      "Paese",                           "Страна",                          "País"}},
    {"City",        {"City",                 "城市",          "城市",          "도시",                 "都市",                   "Ciudad",                      "Ville",                             "Stadt",                "By",                        "Città",                           "Город",                           "Cidade"}},
    {"RECORDING",   {"Stop recording",       "停止錄製",      "停止录制",      "녹음 중지",            "録音を停止",             "Detener grabación",           "Arrêter l'enregistrement",          "Aufnahme beenden",     "Stopp opptak",              "Interrompi registrazione",        "Остановить запись",               "Parar gravação"}},
    {"Playing",     {"Pause playback",       "暫停",          "暂停",          "재생 일시정지",        "再生を一時停止",         "Pausar reproducción",         "Mettre la lecture en pause",        "Wiedergabe pausieren", "Sett avspilling på pause",  "Metti in pausa la riproduzione",  "Приостановить воспроизведение",   "Pausar reprodução"}},
    {"Paused",      {"Resume playback",      "重新開始",      "恢复",          "재생 재개",            "再生を再開",             "Reanudar reproducción",       "Reprendre la lecture",              "Wiedergabe fortsetzen", "Fortsett avspilling",      "Riprendi la riproduzione",        "Продолжить воспроизведение",      "Retomar reprodução"}},
    {"Idle",        {"Record",               "錄音",          "录音",          "녹음",                 "録音",                   "Grabar",                      "Enregistrer",                       "Aufnehmen",            "Ta opp",                    "Registra",                        "Записать",                        "Gravar"}},
    {"Saved",       {"Saved!",               "已儲存！",      "已保存！",      "저장했어요!",          "保存しました！",         "¡Guardado!",                  "Enregistré\u00a0!",                  "Gespeichert!",         "Lagret!",                   "Salvato!",                        "Сохранено!",                      "Salvo!"}},
    {"Offline list", {"No connection: example players", "未連線：示範玩家", "未连接：示例玩家", "연결 없음: 예시 플레이어", "オフライン：サンプルのプレイヤー", "Sin conexión: jugadores de ejemplo", "Hors ligne\u00a0: joueurs d'exemple", "Keine Verbindung: Beispielspieler", "Ingen tilkobling: eksempelspillere", "Nessuna connessione: giocatori di esempio", "Нет связи: примеры игроков", "Sem conexão: jogadores de exemplo"}},
}};
// clang-format on

constexpr std::array<std::string_view, kTable.size()> keysOf() {
    // Sized by the table, so a new row needs no change here. The row count in the table's own type
    // does have to grow with it: too small a count stops the build, while too large a one leaves
    // blank rows whose empty keys would land in this list.
    std::array<std::string_view, kTable.size()> keys{};
    // Key i comes from row i, so the list keeps the order of the table.
    for (std::size_t i = 0; i < kTable.size(); ++i) keys[i] = kTable[i].key;
    return keys;
}

// Kept at namespace scope because `translationKeys` hands out a span, which points at the keys and
// does not copy them. An array local to that function would be gone by the time the caller read
// it.
constexpr std::array<std::string_view, kTable.size()> kKeys = keysOf();

// The app's own texts in "en", "zh-Hant", "zh-Hans".
struct UiEntry {
    // These keys are looked up apart from those of the first table: `translate` does not find them
    // and `uiText` does not find the others. A new text has to go into the table its caller asks.
    std::string_view key;
    // Position 0 is also the text for every language without a column here, so it should not be
    // left empty. A "{}" marks where a value goes. Its place may differ by language: "gate ask"
    // has it near the end in English and at the front in Chinese.
    std::array<std::string_view, 3> text;
};

// clang-format off
constexpr std::array<UiEntry, 71> kUiTable{{
    {"on this device",     {"on this device", "只在這台裝置上", "只在这台设备上"}},
    {"grown-ups",          {"Grown-ups", "家長", "家长"}},
    {"gate title",         {"For grown-ups", "請家長來回答", "请家长来回答"}},
    {"gate ask",           {"What is {}?", "{}是多少？", "{}是多少？"}},
    {"gate times",         {" times ", "乘以", "乘以"}},
    {"gate hint",          {"Type the answer on the keys, then OK.", "用數字鍵輸入答案，再按 OK。", "用数字键输入答案，再按 OK。"}},
    {"gate wrong",         {"Not right. Here is a new question.", "答案不對，換一題。", "答案不对，换一题。"}},
    {"gate wait",          {"Three wrong answers. Wait {} s.", "答錯三次，請等 {} 秒。", "答错三次，请等 {} 秒。"}},
    {"gate ok",            {"OK", "OK", "OK"}},
    {"n1", {"one", "一", "一"}}, {"n2", {"two", "二", "二"}}, {"n3", {"three", "三", "三"}},
    {"n4", {"four", "四", "四"}}, {"n5", {"five", "五", "五"}}, {"n6", {"six", "六", "六"}},
    {"n7", {"seven", "七", "七"}}, {"n8", {"eight", "八", "八"}}, {"n9", {"nine", "九", "九"}},
    {"consent title",      {"Play on the ranking board?", "要參加排行榜嗎？", "要参加排行榜吗？"}},
    {"consent sent",       {"If you agree, Wordlark sends the child's name, age, gender, country and quiz scores to the ranking service at {}.",
                            "如果您同意，Wordlark 會把孩子的名字、年齡、性別、國家和測驗分數傳送到排行榜服務 {}。",
                            "如果您同意，Wordlark 会把孩子的名字、年龄、性别、国家和测验分数发送到排行榜服务 {}。"}},
    {"consent nickname",   {"Use a nickname, not the child's real name.", "請用暱稱，不要用孩子的真實姓名。", "请用昵称，不要用孩子的真实姓名。"}},
    {"consent seen",       {"Other players see the name, country, age and score on the board.", "其他玩家會在排行榜上看到名字、國家、年齡和分數。", "其他玩家会在排行榜上看到名字、国家、年龄和分数。"}},
    {"consent photo",      {"The photo stays on this device unless you tick the box below.", "除非您勾選下面的方框，照片只留在這台裝置上。", "除非您勾选下面的方框，照片只留在这台设备上。"}},
    {"consent take back",  {"To take it all back, tap Grown-ups on the quiz hub and choose to keep everything on this device: the service then deletes the child's entry.",
                            "想要撤回時，在測驗大廳點「家長」，選擇全部留在這台裝置上：服務就會刪除孩子的資料。",
                            "想要撤回时，在测验大厅点「家长」，选择全部留在这台设备上：服务就会删除孩子的资料。"}},
    {"consent tick photo", {"Also send the photo", "也傳送照片", "也发送照片"}},
    {"consent board",      {"Play on the board", "參加排行榜", "参加排行榜"}},
    {"consent device",     {"Keep everything on this device", "全部留在這台裝置上", "全部留在这台设备上"}},
    {"consent now board",  {"Now: playing on the board.", "現在：參加排行榜。", "现在：参加排行榜。"}},
    {"consent now device", {"Now: everything stays on this device.", "現在：全部留在這台裝置上。", "现在：全部留在这台设备上。"}},
    {"consent withdrawn",  {"Done: the child's entry was deleted.", "完成：孩子的資料已刪除。", "完成：孩子的资料已删除。"}},
    {"consent not withdrawn", {"The service could not be reached; try again later.", "連不上服務，請稍後再試。", "连不上服务，请稍后再试。"}},
    {"stickers animals",   {"Animals {}", "動物 {}", "动物 {}"}},
    {"stickers fruit",     {"Fruit {}", "水果 {}", "水果 {}"}},
    {"stickers food",      {"Food {}", "食物 {}", "食物 {}"}},
    // The parent area and the children picker.
    {"For grown-ups",     {"For grown-ups",        "家長專區",        "家长专区"}},
    {"Progress",          {"Progress",             "學習進度",        "学习进度"}},
    {"Settings",          {"Settings",             "設定",            "设置"}},
    {"Data",              {"Data",                 "資料",            "数据"}},
    {"Children",          {"Children",             "孩子",            "孩子"}},
    {"Animals",           {"Animals",              "動物",            "动物"}},
    {"Fruit",             {"Fruit",                "水果",            "水果"}},
    {"Food",              {"Food",                 "食物",            "食物"}},
    {"Words learned",     {"Words learned",        "學會的單字",      "学会的单词"}},
    {"Words per day",     {"Words learned per day, last 30 days", "每天學會的單字（最近30天）", "每天学会的单词（最近30天）"}},
    {"Minutes per day",   {"Minutes played per day", "每天遊戲分鐘",  "每天游戏分钟"}},
    {"Needs practice",    {"Needs practice",       "需要多練習",      "需要多练习"}},
    {"Nothing yet",       {"Nothing recorded yet", "還沒有記錄",      "还没有记录"}},
    {"Music",             {"Music",                "音樂",            "音乐"}},
    {"Spoken words",      {"Quiz says the words",  "測驗讀出單字",    "测验读出单词"}},
    {"Quiz clock",        {"Quiz clock",           "測驗計時",        "测验计时"}},
    {"Adverts",           {"Adverts",              "廣告",            "广告"}},
    {"Ranking board",     {"Ranking board",        "排行榜",          "排行榜"}},
    {"Language",          {"Language",             "語言",            "语言"}},
    {"On",                {"On",                   "開",              "开"}},
    {"Off",               {"Off",                  "關",              "关"}},
    {"Device",            {"Device",               "跟隨裝置",        "跟随设备"}},
    {"English",           {"English",              "English",         "English"}},
    {"Traditional",       {"繁體中文",             "繁體中文",        "繁體中文"}},
    {"Simplified",        {"简体中文",             "简体中文",        "简体中文"}},
    {"Export",            {"Export all data",      "匯出全部資料",    "导出全部数据"}},
    {"Exported",          {"Saved as a file",      "已存成檔案",      "已存成文件"}},
    {"Not exported",      {"Could not export",     "無法匯出",        "无法导出"}},
    {"Delete here",       {"Delete on this device", "從此裝置刪除",   "从此设备删除"}},
    {"Delete there",      {"Delete on the service", "從排行服務刪除", "从排行服务删除"}},
    {"Tap again",         {"Tap again to delete",  "再按一次就刪除",  "再按一次就删除"}},
    {"Deleted",           {"Deleted",              "已刪除",          "已删除"}},
    {"Not deleted",       {"Could not delete",     "無法刪除",        "无法删除"}},
    {"Add a child",       {"Add a child",          "新增孩子",        "添加孩子"}},
    {"Remove",            {"Remove",               "移除",            "移除"}},
    {"Child",             {"Child",                "孩子",            "孩子"}},
    {"Who is playing",    {"Who is playing?",      "誰在玩？",        "谁在玩？"}},
}};
// clang-format on

constexpr std::array<std::string_view, kUiTable.size()> uiKeysOf() {
    std::array<std::string_view, kUiTable.size()> keys{};
    // The same row order as the table, as in `keysOf`.
    for (std::size_t i = 0; i < kUiTable.size(); ++i) keys[i] = kUiTable[i].key;
    return keys;
}

// Needs to outlive the calls for the same reason as `kKeys`: `uiTextKeys` returns a view of it.
constexpr std::array<std::string_view, kUiTable.size()> kUiKeys = uiKeysOf();

// Walks the rows from the top, so with two rows of one key the first would win and the second
// would never be shown. The build does not catch such a pair, so check for the key before adding a
// row.
const Entry* findEntry(std::string_view key) {
    const auto it = std::find_if(kTable.begin(), kTable.end(), [&](const Entry& e) { return e.key == key; });
    // The pointer leads into the constant table and stays valid for the whole run; null means no
    // such key, and callers must test it before reading.
    return it == kTable.end() ? nullptr : &*it;
}

}  // namespace

// An empty result has three causes that the caller cannot tell apart: an unknown key, an unknown
// language, or a gap in the row, as for "Level" in "ko". There is no falling back to English, so a
// caller that must show something has to choose its own substitute. The view points at constant
// text and may be kept.
std::string_view translate(std::string_view key, std::string_view lang) {
    const Entry* entry = findEntry(key);
    if (entry == nullptr) return {};
    // The tag has to equal a column name in full; a longer tag is not cut down to a shorter one.
    const auto column = std::find(kLanguageColumns.begin(), kLanguageColumns.end(), lang);
    if (column == kLanguageColumns.end()) return {};
    // The distance from the front of the list is the place in the row. "zh-Hans" is third, so the
    // distance is 2 and "hard" gives "困难". The index stays in range because list and row have the
    // same length and the end was ruled out above.
    return entry->text[static_cast<std::size_t>(column - kLanguageColumns.begin())];
}

// Asks whether there is a text to show, not whether the language is known: "Level" has one in
// "zh-Hans" and none in "ko", though both are columns. An unknown key or language gives false as
// well.
bool hasColumn(std::string_view key, std::string_view lang) { return !translate(key, lang).empty(); }

// Lists the keys of the first table alone, including those with gaps, so a listed key may still
// have no text in some language.
std::span<const std::string_view> translationKeys() { return kKeys; }

// Unlike `translate`, a language without a column gets the English text, so an empty result means
// the key is unknown. A "{}" comes back as it stands; the overload with a value fills it.
std::string_view uiText(std::string_view key, std::string_view lang) {
    const auto it =
        std::find_if(kUiTable.begin(), kUiTable.end(), [&](const UiEntry& e) { return e.key == key; });
    if (it == kUiTable.end()) return {};
    // "zh-Hant" and "zh-Hans" must match exactly; anything else, an empty tag too, takes column 0.
    // So "Music" in "ko" reads "Music".
    const std::size_t column = lang == "zh-Hant" ? 1 : lang == "zh-Hans" ? 2 : 0;
    return it->text[column];
}

// Returns a string of its own, since the constant text cannot be changed in place. The language is
// chosen as in the overload above; an unknown key gives an empty string and the value is dropped.
std::string uiText(std::string_view key, std::string_view lang, std::string_view value) {
    std::string text(uiText(key, lang));
    // Fills the first "{}" and no other, so a text for this call should hold one. "Animals {}"
    // with "3" has its mark at 8 and becomes "Animals 3". The result is not searched again, so a
    // "{}" inside the value stays as typed. A text without a mark comes back unchanged.
    if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// The counterpart of `translationKeys` for the second table; a caller that wants every key has to
// read both lists.
std::span<const std::string_view> uiTextKeys() { return kUiKeys; }

}  // namespace wordlark
