// The page's program: the web backends, the engine and the app, and the frame loop on the browser's
// animation frames. Everything the desktop program does in its window loop happens here in the same
// order: keys and touches, the camera's answer, one engine step, one draw.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_name.h"
#include "app/content_size.h"
#include "app/house_ads.h"
#include "app/language.h"
#include "app/script.h"
#include "app/settings.h"
#include "engine/engine.h"
#include "engine/web/fetch_http.h"
#include "engine/web/js_bridge.h"
#include "engine/web/web_audio.h"
#include "engine/web/web_camera.h"
#include "engine/web/web_events.h"
#include "engine/web/web_files.h"
#include "engine/web/web_renderer.h"
#include "engine/web/web_system.h"

namespace wordlark {
namespace {

// The browser's file system: the resource folder is filled from the server before start, the documents
// folder is kept in IndexedDB, the temporary folder lives in memory.
constexpr const char* kResourceDir = "/resources";
constexpr const char* kDocumentsDir = "/wordlark/documents";
constexpr const char* kTemporaryDir = "/tmp/wordlark";

std::string takeString(char* text) {
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

std::string pageParam(const char* name) { return takeString(wl_page_param(name)); }

engine::ContentArea contentFor(const engine::SystemInfo& info, int pixelWidth, int pixelHeight) {
    // The table reads the screen in portrait.
    int portraitW = std::min(info.pixelWidth, info.pixelHeight),
        portraitH = std::max(info.pixelWidth, info.pixelHeight);
    ContentSize cs = contentSizeFor(info.model, portraitW, portraitH);
    return engine::ContentArea::letterbox(static_cast<float>(cs.width), static_cast<float>(cs.height),
                                          pixelWidth, pixelHeight, info.safeInsets);
}

class WebProgram {
public:
    WebProgram(engine::SystemInfo info, Settings settings)
        : console_([](std::string_view line) { wl_page_console(std::string(line).c_str()); }),
          system_(info),
          files_(kResourceDir, kDocumentsDir, kTemporaryDir),
          renderer_(contentFor(info, info.pixelWidth, info.pixelHeight), console_),
          camera_(kTemporaryDir),
          engine_(engine::Ports{renderer_, audio_, http_, camera_, ads_, system_, files_},
                  contentFor(info, info.pixelWidth, info.pixelHeight), console_) {
        http_.setTimeoutMs(settings.networkTimeoutMs);
        ads_.attach(engine_);
        engine_.scenes.setEventListener([](const std::string& scene, const std::string& ev) {
            wl_page_scene(scene.c_str(), ev.c_str());
        });
        tellContent();
        const std::string language = chooseLanguage(info.languagePreference);
        renderer_.setInterfaceChineseForm(chineseFormOf(language), language.starts_with("zh"));
        settings_ = std::move(settings);
        start_ = emscripten_get_now();
    }

    bool ok() const { return renderer_.ok(); }
    void fixSeed(std::uint64_t seed) { seed_ = seed; }

    // A driving script runs the app on a virtual clock, one 60th of a second a frame, as the headless
    // program does; the clock holds while pictures or sounds are still on their way, so every shot
    // shows the same moment as the native one.
    void runScript(std::vector<ScriptCommand> commands) {
        script_.emplace(std::move(commands));
        virtualNow_ = 0;
    }

    // The start, a step a frame, so that no step is a long task on a slow phone: the app is built, its
    // start runs up to the main menu, the menu's loading step runs a piece at a time (while the faces
    // arrive), and the menu opens once the faces its texts are measured in are there. The menu's first
    // step and draw come in the frame after that. No engine step runs before, so nothing the child does
    // or the clock brings can come between the pieces.
    bool startStep() {
        switch (stage_) {
            case Stage::Build:
                app_ = std::make_unique<App>(engine_, std::move(settings_));
                app_->fixedSeed = seed_;
                app_->onAdEvent = [](const engine::AdEvent& e) {
                    wl_page_advert(e.phase.c_str(), e.kind.c_str());
                };
                stage_ = Stage::BeforeMenu;
                return true;
            case Stage::BeforeMenu:
                app_->startupBeforeMenu();
                stage_ = Stage::Loading;
                return true;
            case Stage::Loading:
                if (!app_->loadAheadStep()) stage_ = Stage::Menu;
                return true;
            case Stage::Menu:
                if (wl_fonts_loading() > 0) return true;
                app_->openMainMenu();
                stage_ = Stage::Running;
                start_ = emscripten_get_now();
                return true;
            case Stage::Running:
                return false;
        }
        return false;
    }

    void frame() {
        if (startStep()) return;
        if (script_ && !scriptFrame()) return;
        for (const auto& k : keys_) engine_.input.dispatchKey(k);
        keys_.clear();
        double t0 = emscripten_get_now();
        engine_.step(now(), touches_);
        touches_.clear();
        wl_page_transitioning(engine_.scenes.transitioning() ? 1 : 0);
        double t1 = emscripten_get_now();
        engine_.draw();
        double t2 = emscripten_get_now();
        syncTextInput();
        wl_files_flush();
        wl_page_frame(t1 - t0, t2 - t1);
    }

    void draw() { engine_.draw(); }

    // The finger has just lifted: its touches go through an engine step now, inside the browser's event,
    // because a phone brings up its keyboard only for a text input focused while it handles the user's
    // touch. The next frame goes on as usual.
    void inputNow() {
        if (script_ || stage_ != Stage::Running || touches_.empty()) return;
        for (const auto& k : keys_) engine_.input.dispatchKey(k);
        keys_.clear();
        engine_.step(now(), touches_);
        touches_.clear();
        syncTextInput();
    }

    void syncTextInput() {
        // 0 no text input, 1 text, 2 digits only.
        const int mode = engine_.input.wantsText ? (engine_.input.wantsDigits ? 2 : 1) : 0;
        if (mode == textInputMode_) return;
        textInputMode_ = mode;
        wl_text_input(mode);
    }

    // The script's part of a frame; false while the clock holds for loads (the frame is only drawn).
    bool scriptFrame() {
        if (wl_page_loading() > 0 || scriptDone_) {
            // The clock holds, the page still draws and counts its frames.
            double t0 = emscripten_get_now();
            engine_.draw();
            wl_page_frame(0, emscripten_get_now() - t0);
            return false;
        }
        ScriptRunner::FrameWork w = script_->step(virtualNow_);
        for (const auto& k : w.keys) engine_.input.dispatchKey(k);
        for (const auto& shot : w.shots) {
            engine_.draw();
            wl_page_shot(shot.c_str());
        }
        touches_.insert(touches_.end(), w.touches.begin(), w.touches.end());
        virtualNow_ += kFrameMs;
        if (w.quit || script_->finished()) {
            scriptDone_ = true;
            wl_page_script_done();
        }
        return true;
    }

    // Pixel position on the canvas to a touch in content units (the first finger only reaches here).
    void touch(engine::TouchPhase phase, float px, float py) {
        engine::TouchEvent t;
        t.phase = phase;
        t.x = engine_.content.toContentX(px);
        t.y = engine_.content.toContentY(py);
        touches_.push_back(t);
    }
    void key(engine::KeyEvent e) { keys_.push_back(std::move(e)); }
    // The browser's Back: the app hears it in the next frame step, as the desktop's Escape.
    void back() { system_.requestBack(); }

    void resize(int pw, int ph, engine::SafeInsets safe) {
        if (engine_.resize(pw, ph, safe)) tellContent();
    }
    void tellContent() {
        const engine::ContentArea& c = engine_.content;
        wl_page_content(c.width, c.height, c.scale, c.offsetX, c.offsetY);
    }

    // A hidden page holds the clock, the frame loop and every sound; shown again, all go on where they were.
    void visible(bool on) {
        if (on == visible_) return;
        visible_ = on;
        if (!on) {
            hiddenAt_ = emscripten_get_now();
            emscripten_pause_main_loop();
            audio_.suspend(true);
            wl_files_flush();
        } else {
            hiddenTotal_ += emscripten_get_now() - hiddenAt_;
            audio_.suspend(false);
            emscripten_resume_main_loop();
        }
    }

private:
    double now() const { return script_ ? virtualNow_ : emscripten_get_now() - start_ - hiddenTotal_; }
    static constexpr double kFrameMs = 1000.0 / 60.0;

    engine::Console console_;
    engine::WebSystem system_;
    engine::WebFiles files_;
    engine::WebRenderer renderer_;
    engine::WebAudio audio_;
    engine::FetchHttp http_;
    engine::WebCamera camera_;
    HouseAds ads_;
    engine::Engine engine_;
    Settings settings_;
    std::optional<std::uint64_t> seed_;
    std::unique_ptr<App> app_;
    std::vector<engine::TouchEvent> touches_;
    std::vector<engine::KeyEvent> keys_;
    int textInputMode_ = 0;
    bool visible_ = true;
    double start_ = 0, hiddenAt_ = 0, hiddenTotal_ = 0;
    std::optional<ScriptRunner> script_;
    double virtualNow_ = 0;
    bool scriptDone_ = false;
    enum class Stage { Build, BeforeMenu, Loading, Menu, Running };
    Stage stage_ = Stage::Build;
};

std::unique_ptr<WebProgram> program;

void runFrame() {
    if (program) program->frame();
}

}  // namespace
}  // namespace wordlark

using wordlark::program;

extern "C" {

EMSCRIPTEN_KEEPALIVE void wl_on_touch(int phase, float px, float py) {
    if (!program) return;
    auto p = phase == 0   ? engine::TouchPhase::Began
             : phase == 1 ? engine::TouchPhase::Moved
             : phase == 2 ? engine::TouchPhase::Ended
                          : engine::TouchPhase::Cancelled;
    program->touch(p, px, py);
}

EMSCRIPTEN_KEEPALIVE void wl_on_key(int kind, const char* key, const char* text) {
    if (!program) return;
    engine::KeyEvent e;
    e.kind = kind == 0   ? engine::KeyEvent::Kind::Down
             : kind == 1 ? engine::KeyEvent::Kind::Text
                         : engine::KeyEvent::Kind::Composition;
    e.key = key ? key : "";
    e.text = text ? text : "";
    program->key(std::move(e));
}

EMSCRIPTEN_KEEPALIVE void wl_on_input_now() {
    if (program) program->inputNow();
}

EMSCRIPTEN_KEEPALIVE void wl_on_resize(int pw, int ph, float left, float top, float right, float bottom) {
    if (program) program->resize(pw, ph, {left, top, right, bottom});
}

EMSCRIPTEN_KEEPALIVE void wl_on_visibility(int visible) {
    if (program) program->visible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void wl_on_back() {
    if (program) program->back();
}

EMSCRIPTEN_KEEPALIVE void wl_on_draw() {
    if (program) program->draw();
}

}  // extern "C"

int main() {
    using namespace wordlark;
    engine::SystemInfo info = engine::browserSystemInfo(wordlarkSystemInfo());
    if (std::string lang = pageParam("lang"); !lang.empty()) info.languagePreference = lang;

    Settings settings;
    settings.resourceDir = kResourceDir;
    settings.documentsDir = kDocumentsDir;
    settings.temporaryDir = kTemporaryDir;
    // The ranking service serves the page: its base URL is the page's own origin unless the address says
    // otherwise.
    std::string ranking = pageParam("ranking_url");
    settings.rankingUrl = withTrailingSlash(ranking.empty() ? takeString(wl_page_origin()) : ranking);
    // `?ads=off` as WORDLARK_ADS=off on the desktop: no adverts, for pictures compared with the headless
    // program's, which draws none.
    if (pageParam("ads") == "off") settings.adsEnabled = false;
    // `?consent=board` (and `&consent_photo=on`) as WORDLARK_CONSENT on the desktop: a grown-up's answer
    // recorded beforehand, for the browser tests that reach the ranking service.
    if (std::string consent = pageParam("consent"); consent == "board" || consent == "device")
        settings.consent = consent;
    if (pageParam("consent_photo") == "on") settings.consentPhoto = true;

    program = std::make_unique<WebProgram>(info, std::move(settings));
    if (!program->ok()) {
        wl_page_fatal("this browser cannot draw with WebGL");
        return 1;
    }
    if (std::string seed = pageParam("seed"); !seed.empty())
        program->fixSeed(std::strtoull(seed.c_str(), nullptr, 10));
    if (std::string text = pageParam("script"); !text.empty()) {
        std::string err;
        auto commands = parseScript(text, &err);
        if (!commands)
            wl_page_console(("the page's script is not run: " + err).c_str());
        else
            program->runScript(std::move(*commands));
    }
    emscripten_set_main_loop(runFrame, 0, 0);
    return 0;
}
