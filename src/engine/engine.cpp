/*
 * Runs a frame as two calls: step moves the state to a given time, and draw paints the stage tree
 * as it then stands. Step shares one time value with the clock, tweens, scenes and particles, and
 * hands touches to input before anything else moves. Dialogs and particle systems live in their
 * own stage layers, away from the screens that use them, so step also updates or drops them each
 * frame.
 */
#include "engine/engine.h"

namespace engine {

Engine::Engine(Ports p, ContentArea c, Console& log)
    : renderer(p.renderer),
      audio(p.audio),
      http(p.http),
      camera(p.camera),
      ads(p.ads),
      system(p.system),
      files(p.files),
      content(c),
      console(log),
      scenes(*this, *stage.scenes),
      loadingIndicator(*stage.loading, c.width / 2, c.height / 2) {
    // Insertion order is the stacking order, bottom to top, so moving one of these lines changes
    // what covers what.
    stage.root->insertObject(stage.scenes);
    stage.root->insertObject(stage.overlay);
    stage.root->insertObject(stage.particles);
    stage.root->insertObject(stage.dialogs);
    stage.root->insertObject(stage.loading);
    stage.root->insertObject(stage.ads);
    input.setRoot(stage.root.get());
    scenes.contentWidth = content.width;
}

// Scenes are destroyed while the stage layers still exist; only then is the tree emptied.
Engine::~Engine() {
    scenes.destroyAll();
    stage.root->clear();
}

void Engine::step(double nowMs, const std::vector<TouchEvent>& touches) {
    // lastNow_ starts at 0, so the first step gets all of nowMs as its delta. A time that runs
    // backwards gives 0, so frame tasks and particles never see a negative step.
    double dt = nowMs - lastNow_;
    if (dt < 0) dt = 0;
    lastNow_ = nowMs;
    clock.setNow(nowMs);
    input.blocked = scenes.transitioning();
    for (TouchEvent t : touches) {
        // The start is kept per finger from its Began: begun at (100, 200) and now at (130, 200),
        // a touch goes out with xStart 100. A finger with no recorded Began starts at (0, 0).
        Vec2& start = touchStarts_[t.id];
        if (t.phase == TouchPhase::Began) start = {t.x, t.y};
        t.xStart = start.x;
        t.yStart = start.y;
        input.dispatch(t);
    }
    deliverBack();
    clock.fireDueTimers();
    tweens.advance();
    scenes.advance(nowMs);
    // Runs after touches, timers, tweens and scenes, which may all remove layers, so a dialog goes
    // before the next draw.
    dropDialogsOfGoneLayers();
    loadingIndicator.update(scenes.resourceWaitMs(nowMs), scenes.resourceProgress());
    clock.runFrameTasks(dt);
    advanceParticles(dt);
    http.poll();
    camera.poll();
    ads.poll();
    const bool taken = back.taken && back.taken();
    // The system hears only of changes, not of every frame's answer.
    if (taken != system.backTaken()) system.setBackTaken(taken);
}

void Engine::deliverBack() {
    // The request is taken before the checks, so a Back that arrives during a transition is
    // dropped here, not saved for later.
    if (!system.takeBackRequest()) return;
    if (input.blocked || (input.keysHeld && input.keysHeld())) return;
    if (back.act && back.taken && back.taken()) back.act();
}

bool Engine::resize(int pixelWidth, int pixelHeight, SafeInsets safe) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return false;
    const ContentArea next =
        ContentArea::letterbox(content.width, content.height, pixelWidth, pixelHeight, safe);
    // The insets compared are those letterbox kept, so unusable ones, reset to zero, match an area
    // that already has none.
    if (next.pixelWidth == content.pixelWidth && next.pixelHeight == content.pixelHeight &&
        next.safe == content.safe)
        return false;
    content = next;
    renderer.setContentArea(content);
    return true;
}

std::shared_ptr<ParticleSystem> Engine::newParticles() {
    auto system = std::make_shared<ParticleSystem>(renderer, rng, Size{content.width, content.height});
    system->setConsole(&console);
    stage.particles->insertObject(system);
    return system;
}

ParticleSystem& Engine::particles() {
    Scene* shown = scenes.current();
    if (shown) return shown->particles();
    if (!unownedParticles_) unownedParticles_ = newParticles();
    return *unownedParticles_;
}

void Engine::advanceParticles(double dtMs) {
    // The copied list holds shared pointers, so a system removed during its own update stays alive
    // until the loop ends. The cast needs this layer to hold nothing but particle systems.
    const std::vector<ObjectPtr> systems = stage.particles->children();  // a system may end while others move
    for (const auto& s : systems) static_cast<ParticleSystem&>(*s).update(dtMs);
}

void Engine::draw(Color clear) {
    renderer.beginFrame(clear);
    {
        // The inner scope matters: the context's destructor flushes the last batch, which must
        // reach the renderer before endFrame.
        DrawContext ctx(renderer);
        stage.root->draw(ctx, Affine{}, 1.0f);
    }
    renderer.endFrame();
    renderer.trimCaches();
}

std::shared_ptr<Image> Engine::newImage(Group& parent, const std::string& picture, float w, float h, float x,
                                        float y) {
    auto img = std::make_shared<Image>(renderer, picture, w, h);
    img->x = x;
    img->y = y;
    parent.insertObject(img);
    return img;
}

std::shared_ptr<Text> Engine::newText(Group& parent, const std::string& text, float x, float y,
                                      const TextStyle& style, Color color) {
    auto t = std::make_shared<Text>(renderer, text, style, color);
    t->x = x;
    t->y = y;
    parent.insertObject(t);
    return t;
}

std::shared_ptr<RectShape> Engine::newRect(Group& parent, float x, float y, float w, float h,
                                           float cornerRadius) {
    auto r = std::make_shared<RectShape>(w, h, cornerRadius);
    r->x = x;
    r->y = y;
    parent.insertObject(r);
    return r;
}

std::shared_ptr<Group> Engine::newGroup(Group& parent) {
    auto g = std::make_shared<Group>();
    parent.insertObject(g);
    return g;
}

// Leaves an empty anchor group in the layer and puts the real dialog in the dialogs layer. Only
// weak references are kept, so this list prolongs neither group's life.
std::shared_ptr<Group> Engine::newDialog(Group& layer) {
    auto anchor = newGroup(layer);
    auto dialog = newGroup(*stage.dialogs);
    dialogs_.push_back({anchor, dialog});
    return dialog;
}

void Engine::dropDialogsOfGoneLayers() {
    // On the stage: the anchor's groups lead up to the stage's root.
    auto onStage = [this](const DisplayObject* o) {
        while (o && o != stage.root.get()) o = o->parent();
        return o != nullptr;
    };
    std::erase_if(dialogs_, [&](const Dialog& d) {
        auto anchor = d.anchor.lock();
        auto dialog = d.dialog.lock();
        // The dialog was closed by its owner, so its anchor leaves the layer too.
        if (!dialog || dialog->isRemoved()) {
            if (anchor && !anchor->isRemoved()) anchor->removeSelf();
            return true;
        }
        if (anchor && onStage(anchor.get())) {
            // Shown with its screen: a hidden screen keeps its tree, and its dialog waits with it.
            dialog->visible = anchor->effectivelyVisible();
            return false;
        }
        // The anchor can outlive its place on the stage when something still holds the detached
        // layer.
        if (anchor) anchor->removeSelf();
        dialog->removeSelf();
        return true;
    });
}

size_t Engine::displayObjectCount() const {
    size_t n = 0;
    stage.root->forEach([&](DisplayObject&) { ++n; });
    return n;
}

}  // namespace engine
