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
    std::array<std::string_view, kTable.size()> keys{};
    for (std::size_t i = 0; i < kTable.size(); ++i) keys[i] = kTable[i].key;
    return keys;
}

constexpr std::array<std::string_view, kTable.size()> kKeys = keysOf();

const Entry* findEntry(std::string_view key) {
    const auto it = std::find_if(kTable.begin(), kTable.end(), [&](const Entry& e) { return e.key == key; });
    return it == kTable.end() ? nullptr : &*it;
}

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

}  // namespace wordlark
