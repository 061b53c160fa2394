#include "app/translations.h"

#include <algorithm>
#include <cstddef>

namespace wordlark {

namespace {

constexpr std::size_t kColumns = kLanguageColumns.size();

// One key and its texts in the order of `kLanguageColumns`; an empty text marks a missing column.
struct Entry {
    std::string_view key;
    std::array<std::string_view, kColumns> text;
};

// clang-format off
constexpr std::array<Entry, 22> kTable{{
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
}};
// clang-format on

constexpr std::array<std::string_view, kTable.size()> keysOf() {
    std::array<std::string_view, kTable.size()> keys{};
    for (std::size_t i = 0; i < kTable.size(); ++i) keys[i] = kTable[i].key;
    return keys;
}

constexpr std::array<std::string_view, kTable.size()> kKeys = keysOf();

const Entry* findEntry(std::string_view key) {
    const auto it = std::find_if(kTable.begin(), kTable.end(), [&](const Entry& e) { return e.key == key; });
    return it == kTable.end() ? nullptr : &*it;
}

// The grown-ups' texts, in the three interface languages.
struct GrownUpEntry {
    std::string_view key;
    std::array<std::string_view, 3> text;  // "en", "zh-Hant", "zh-Hans"
};

// clang-format off
constexpr std::array<GrownUpEntry, 37> kGrownUps{{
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

constexpr std::array<std::string_view, kGrownUps.size()> grownUpKeysOf() {
    std::array<std::string_view, kGrownUps.size()> keys{};
    for (std::size_t i = 0; i < kGrownUps.size(); ++i) keys[i] = kGrownUps[i].key;
    return keys;
}

constexpr std::array<std::string_view, kGrownUps.size()> kGrownUpKeys = grownUpKeysOf();

}  // namespace

std::string_view translate(std::string_view key, std::string_view lang) {
    const Entry* entry = findEntry(key);
    if (entry == nullptr) return {};
    const auto column = std::find(kLanguageColumns.begin(), kLanguageColumns.end(), lang);
    if (column == kLanguageColumns.end()) return {};
    return entry->text[static_cast<std::size_t>(column - kLanguageColumns.begin())];
}

bool hasColumn(std::string_view key, std::string_view lang) { return !translate(key, lang).empty(); }

std::span<const std::string_view> translationKeys() { return kKeys; }

std::string_view grownUpText(std::string_view key, std::string_view lang) {
    const auto entry =
        std::find_if(kGrownUps.begin(), kGrownUps.end(), [&](const GrownUpEntry& e) { return e.key == key; });
    if (entry == kGrownUps.end()) return {};
    const auto column = std::find(kLanguageColumns.begin(), kLanguageColumns.begin() + 3, lang);
    if (column == kLanguageColumns.begin() + 3) return {};
    return entry->text[static_cast<std::size_t>(column - kLanguageColumns.begin())];
}

std::span<const std::string_view> grownUpKeys() { return kGrownUpKeys; }

}  // namespace wordlark
