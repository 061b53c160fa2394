#pragma once
// The engine: ports, clock, tweens, input, scenes, particles and the stage, and the frame loop that steps
// them in a fixed order: input, timers, tweens and transitions, per-frame tasks, particles, network,
// camera and advert answers, draw. Everything happens inside one of these steps, on one thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/content_area.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/shape.h"
#include "engine/display/text.h"
#include "engine/input/input.h"
#include "engine/particles/particle_system.h"
#include "engine/ports/ads.h"
#include "engine/ports/audio.h"
#include "engine/ports/camera.h"
#include "engine/ports/files.h"
#include "engine/ports/http.h"
#include "engine/ports/renderer.h"
#include "engine/ports/system.h"
#include "engine/random.h"
#include "engine/scene/loading_indicator.h"
#include "engine/scene/scene_manager.h"
#include "engine/text/bitmap_font.h"
#include "engine/time/scheduler.h"
#include "engine/tween/tweens.h"

namespace engine {

struct Ports {
    Renderer& renderer;
    Audio& audio;
    Http& http;
    Camera& camera;
    Ads& ads;
    System& system;
    Files& files;
};

// The stage's layers, bottom to top.
struct Stage {
    GroupPtr root = std::make_shared<Group>();
    GroupPtr scenes = std::make_shared<Group>();   // scene views (take part in transitions)
    GroupPtr overlay = std::make_shared<Group>();  // screen layers that stay put during transitions
    GroupPtr particles =
        std::make_shared<Group>();                 // the screens' particle systems, above every screen layer
    GroupPtr dialogs = std::make_shared<Group>();  // dialogs over a screen and its particles (newDialog)
    GroupPtr loading = std::make_shared<Group>();  // the progress bar of a screen change that waits
    GroupPtr ads = std::make_shared<Group>();      // adverts over everything
};

class Engine {
public:
    // `console` is the program's, made before the backends so that they report into it as they start.
    Engine(Ports ports, ContentArea content, Console& console);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Renderer& renderer;
    Audio& audio;
    Http& http;
    Camera& camera;
    Ads& ads;
    System& system;
    Files& files;

    ContentArea content;
    Console& console;
    Scheduler clock;
    Tweens tweens{clock};
    Input input;
    Random rng;
    Stage stage;
    SceneManager scenes;
    BitmapFonts fonts;
    // A particle system in the particle layer, moved on every frame until it is taken out of the layer.
    std::shared_ptr<ParticleSystem> newParticles();
    // The particle system of the screen shown now (made on first use); for monitors and tests.
    ParticleSystem& particles();
    LoadingIndicator loadingIndicator;

    // What the platform's Back does (System::requestBack): `taken` answers whether the screen shown now
    // takes it, `act` does it. Back reaches the screen as a touch would: not during a screen transition,
    // nor while something covers the whole app (Input::keysHeld).
    struct BackHandler {
        std::function<bool()> taken;
        std::function<void()> act;
    };
    BackHandler back;

    // One frame at time `nowMs` (ms since start), delivering the given touches first. A touch's start
    // (`xStart`, `yStart`) is where its finger last began; the backends leave it out.
    void step(double nowMs, const std::vector<TouchEvent>& touches = {});
    // The output is now `pixelWidth` x `pixelHeight` (a window resized, a canvas turned): the same content
    // units letterboxed anew (inside `safe`), and the renderer told. False when nothing changed.
    bool resize(int pixelWidth, int pixelHeight, SafeInsets safe = {});
    void draw(Color clear = {0, 0, 0, 1});
    double now() const { return clock.now(); }

    // Factories in the style of the screens: create, place and insert in one call.
    std::shared_ptr<Image> newImage(Group& parent, const std::string& picture, float w, float h, float x,
                                    float y);
    std::shared_ptr<Text> newText(Group& parent, const std::string& text, float x, float y,
                                  const TextStyle& style, Color color = {1, 1, 1, 1});
    std::shared_ptr<RectShape> newRect(Group& parent, float x, float y, float w, float h,
                                       float cornerRadius = 0);
    std::shared_ptr<Group> newGroup(Group& parent);
    // A group above the screens' layers and their particles that belongs to `layer`: shown while `layer`
    // is, and gone when `layer` is emptied or leaves the stage (at the next frame at the latest).
    std::shared_ptr<Group> newDialog(Group& layer);

    // Counts for monitors and tests.
    size_t displayObjectCount() const;

private:
    void advanceParticles(double dtMs);
    void deliverBack();
    void dropDialogsOfGoneLayers();
    struct Dialog {
        std::weak_ptr<Group> anchor;  // an empty group in the layer the dialog belongs to
        std::weak_ptr<Group> dialog;
    };
    std::vector<Dialog> dialogs_;
    double lastNow_ = 0;
    std::map<int, Vec2> touchStarts_;                   // by finger
    std::shared_ptr<ParticleSystem> unownedParticles_;  // while no screen is shown
};

}  // namespace engine
