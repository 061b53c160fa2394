// The player profile screen: the player's name, age and gender under which the ranking shows them, and a
// camera photo. Save stores the player record and sends the profile update; a new photo is stored,
// uploaded and announced with the photo flag set. Home leads back to the main menu. The player session
// keeps the record and talks to the ranking service; a value the service refuses is marked on the form.
#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/player_session.h"
#include "app/translations.h"
#include "controls/radio_button.h"
#include "controls/text_field.h"
#include "net/player_record.h"
#include "net/ranking_client.h"
#include "screens/home_button.h"
#include "screens/parent/parental_gate.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

constexpr float kLabelX = 20;
constexpr float kLabelSize = 20;
constexpr float kNameY = 180, kGenderY = 230, kAgeY = 280, kCountryY = 330;
constexpr float kFieldX = 100;
constexpr float kNameWidth = 180, kAgeWidth = 60;
constexpr std::size_t kNameChars = 30;
constexpr std::size_t kAgeDigits = 3;
constexpr float kBoyRadioX = 130, kGirlRadioX = 200;
constexpr float kBoyPictureX = 160, kGirlPictureX = 230;
constexpr float kPhotoY = 110, kPhotoSize = 70;
constexpr float kCameraSize = 36, kCameraLeftFromCentre = 50, kCameraTop = 90;
constexpr float kButtonSize = 64, kButtonFromCentre = 50, kButtonFromBottom = 50;
constexpr float kPhotoCoverShare = 0.9f;
constexpr engine::Color kLabelColor{0.36f, 0.2f, 0.58f, 1};  // deep violet on the pale sky
constexpr engine::Color kRefusedColor{0.9f, 0.1f, 0.1f, 1};  // the frame round a value the service refused
constexpr float kRefusedMargin = 4, kRefusedStroke = 3, kRefusedCorner = 8;
// The answer to Save: a happy face and "Saved!" above the buttons, with the clap, popping up and fading away.
constexpr const char* kSavedFace = "images/face_happy.png";
constexpr float kSavedFaceW = 40, kSavedFaceH = 32, kSavedTextSize = 20, kSavedGap = 8;
constexpr float kSavedAboveBottom = 120;
constexpr float kSavedPopScale = 0.6f;
constexpr double kSavedPopMs = 250, kSavedStaysMs = 2000, kSavedFadeMs = 500;
constexpr engine::Color kSavedColor{0.15f, 0.55f, 0.2f, 1};  // the green of the Save button

// The age field's digits as a whole number; an emptied field is age 0. The field takes no more than the
// service's oldest age, so the number stays small.
int ageFromDigits(const std::string& digits) {
    int age = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9') age = std::min(age * 10 + (c - '0'), kMaxAge + 1);
    return age;
}

class scr_playerinfo : public AppScene {
public:
    using AppScene::AppScene;

    // Build, then fill the form from the player record.
    void create(const engine::SceneParams&) override {
        const float W = app.W(), H = app.H();
        auto& background = *eng.newImage(view(), "images/bg_star.jpg", 380, 570, W / 2, H / 2);
        // A tap beside the fields puts the keyboard away.
        background.onTouch = [this](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended) blurFields();
            return false;
        };
        buildPhotoFrame(W);
        buildCameraButton(W);
        buildLabels();
        buildGender();
        buildFields();
        refusalLayer_ = eng.newGroup(view());
        savedCue_ = eng.newGroup(view());
        engine::ImageButton::Options saveOptions;
        saveOptions.picture = "button/btn_save.png";
        saveOptions.pressedPicture = "button/btn_save_ovr.png";
        saveOptions.width = saveOptions.height = kButtonSize;
        saveOptions.onPress = [this](engine::ImageButton&) { onSave(); };  // Save acts when pressed down
        auto save = std::make_shared<engine::ImageButton>(eng.renderer, eng.input, std::move(saveOptions));
        save->x = W / 2 - kButtonFromCentre;
        save->y = H - kButtonFromBottom;
        view().insertObject(save);
        newHomeButton(
            app, view(), W / 2 + kButtonFromCentre, H - kButtonFromBottom,
            [this] { eng.scenes.gotoScene("scene_play", slideLeft()); }, kButtonSize);
        fillFromRecord();
    }

    void show(engine::Phase phase, const engine::SceneParams&) override {
        if (phase == engine::Phase::Will) eng.scenes.removeHidden();
    }

    void hide(engine::Phase phase) override {
        if (phase == engine::Phase::Will) removeFields();
    }

    void destroy() override { removeFields(); }

private:
    void buildPhotoFrame(float W) {
        auto frame = eng.newRect(view(), W / 2, kPhotoY, kPhotoSize + 8, kPhotoSize + 8, 12);
        frame->fill = {1, 1, 1, 0.25f};
        frame->stroke = {1, 1, 1, 0.9f};
        frame->strokeWidth = 2;
        photoLayer_ = eng.newGroup(view());
    }

    void buildCameraButton(float W) {
        engine::ImageButton::Options o;
        o.picture = "images/camera.png";
        o.pressedPicture = "images/camera.png";
        o.width = o.height = kCameraSize;
        o.onEvent = [this](engine::ImageButton&, const engine::TouchEvent&) {
            eng.console.line("Start Camera Capture");
        };
        o.onPress = [this](engine::ImageButton&) { openCamera(); };
        auto camera = std::make_shared<engine::ImageButton>(eng.renderer, eng.input, std::move(o));
        camera->x = W / 2 + kCameraLeftFromCentre + kCameraSize / 2;
        camera->y = kCameraTop + kCameraSize / 2;
        view().insertObject(camera);
    }

    void buildLabels() {
        const std::string& lang = app.lang();
        const auto style = app.boldFont(kLabelSize);
        const std::pair<const char*, float> labels[] = {
            {"Name", kNameY}, {"Gender", kGenderY}, {"Age", kAgeY}, {"Country", kCountryY}};
        for (const auto& [key, y] : labels) {
            auto label =
                eng.newText(view(), std::string(translate(key, lang)), kLabelX, y, style, kLabelColor);
            label->anchor = {0, 0.5f};
        }
    }

    void buildGender() {
        auto boy = eng.newImage(view(), "images/boy.png", 20, 50, kBoyPictureX, kGenderY);
        auto girl = eng.newImage(view(), "images/girl.png", 25, 50, kGirlPictureX, kGenderY);
        auto group = std::make_shared<RadioGroup>();
        boyRadio_ = RadioButton::create(eng.input, group, "RadioButton1", true);
        boyRadio_->x = kBoyRadioX;
        boyRadio_->y = kGenderY;
        boyRadio_->onPress = [this](RadioButton&) { values_.gender = kBoyGender; };
        view().insertObject(boyRadio_);
        girlRadio_ = RadioButton::create(eng.input, group, "RadioButton2", false);
        girlRadio_->x = kGirlRadioX;
        girlRadio_->y = kGenderY;
        girlRadio_->onPress = [this](RadioButton&) { values_.gender = kGirlGender; };
        view().insertObject(girlRadio_);
        // The pictures choose too: a small radio button is a small target for a small finger.
        boy->onTouch = [this](const engine::TouchEvent& e) { return choose(*boyRadio_, kBoyGender, e); };
        girl->onTouch = [this](const engine::TouchEvent& e) { return choose(*girlRadio_, kGirlGender, e); };
    }

    bool choose(RadioButton& radio, const char* gender, const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended && !radio.isOn()) {
            radio.setState(true);
            values_.gender = gender;
        }
        return true;
    }

    void buildFields() {
        TextField::Options name;
        name.width = kNameWidth;
        name.height = static_cast<float>(app.myapp.tHeight);
        name.style = app.font(app.myapp.fontBold, static_cast<float>(app.myapp.inputFontSize));
        name.maxChars = kNameChars;
        name.maxBytes = kMaxNameBytes;
        name.returnKey = ReturnKey::KeepKeyboard;
        name.diagnosticsLabel = "name field";
        nameField_ = TextField::create(eng, name);
        nameField_->x = kFieldX;
        nameField_->y = kNameY;
        nameField_->onEdit = [this](TextField& f, const TextEdit&) { values_.name = f.text(); };
        nameField_->onBegin = [this](TextField&) {
            if (ageField_) ageField_->blur();
        };
        view().insertObject(nameField_);

        TextField::Options age = name;
        age.width = kAgeWidth;
        age.numeric = true;
        age.maxChars = kAgeDigits;
        age.accepts = [](const std::string& digits) { return ageFromDigits(digits) <= kMaxAge; };
        age.returnKey = ReturnKey::Dismiss;
        age.diagnosticsLabel.clear();
        ageField_ = TextField::create(eng, age);
        ageField_->x = kFieldX;
        ageField_->y = kAgeY;
        ageField_->onEdit = [this](TextField& f, const TextEdit&) { values_.age = ageFromDigits(f.text()); };
        ageField_->onBegin = [this](TextField&) {
            if (nameField_) nameField_->blur();
        };
        view().insertObject(ageField_);
    }

    // Opening: a connected record fills the form; a new player starts with an empty form and the defaults.
    void fillFromRecord() {
        const auto& info = eng.system.info();
        values_ = playerValuesFromRecord(app.myapp.playerinfo, info.deviceName, info.country);
        if (!isConnected(app.myapp.playerinfo)) return;
        nameField_->setText(values_.name);
        // Age 0 means "not given", which the form shows as an empty field.
        ageField_->setText(values_.age > 0 ? std::to_string(values_.age) : std::string());
        (values_.gender == kBoyGender ? boyRadio_ : girlRadio_)->setState(true);
        showImage();
    }

    void blurFields() {
        if (nameField_) nameField_->blur();
        if (ageField_) ageField_->blur();
    }

    void removeFields() {
        for (auto* field : {&nameField_, &ageField_}) {
            if (!*field) continue;
            (*field)->blur();
            (*field)->removeSelf();
            field->reset();
        }
    }

    // Save, on press: the session stores the values at once and sends them; a refusal is marked here.
    void onSave() {
        blurFields();
        clearRefusal();
        if (app.session().saveProfile(values_, answerHandler()))
            showSavedCue();
        else
            eng.audio.play(app.myapp.sounds.bad);
    }

    // The record is on the device from this moment, whatever the network does: the child sees and hears it.
    void showSavedCue() {
        clearSavedCue();
        const float W = app.W(), H = app.H();
        engine::Group& cue = *savedCue_;
        auto text = eng.newText(cue, std::string(translate("Saved", app.lang())), 0, 0,
                                app.boldFont(kSavedTextSize), kSavedColor);
        const float width = kSavedFaceW + kSavedGap + text->width;
        eng.newImage(cue, kSavedFace, kSavedFaceW, kSavedFaceH, -width / 2 + kSavedFaceW / 2, 0);
        text->x = width / 2 - text->width / 2;
        cue.x = W / 2;
        cue.y = H - kSavedAboveBottom;
        cue.alpha = 1;
        cue.xScale = cue.yScale = kSavedPopScale;
        eng.tweens.to(savedCue_, engine::TweenTarget{.xScale = 1, .yScale = 1}, kSavedPopMs,
                      engine::Easing::InOutQuad, {}, owner());
        savedFade_ = eng.clock.after(
            kSavedStaysMs,
            [this] {
                eng.tweens.to(
                    savedCue_, engine::TweenTarget{.alpha = 0}, kSavedFadeMs, engine::Easing::Linear,
                    [this] { clearSavedCue(); }, owner());
            },
            owner());
        eng.audio.play(app.myapp.sounds.good);
    }

    void clearSavedCue() {
        if (savedFade_) eng.clock.cancel(savedFade_);
        savedFade_ = {};
        eng.tweens.cancelObject(savedCue_.get());
        utility::CleanGroup(savedCue_.get());
    }

    // What the service made of the values; the answer may come after the screen has gone.
    std::function<void(const ProfileSaved&)> answerHandler() {
        return whileOwned([this](const ProfileSaved& saved) {
            if (saved.state == ProfileSaved::State::Refused)
                markRefused(saved.field);
            else if (saved.state == ProfileSaved::State::Saved)
                clearRefusal();
        });
    }

    // A red frame round the value the service refused (both, when it named neither), and the buzz.
    void markRefused(const std::string& field) {
        clearRefusal();
        clearSavedCue();
        const bool name = field != "age", age = field != "playername";
        for (const auto& [shown, f] : {std::pair{name, nameField_.get()}, std::pair{age, ageField_.get()}}) {
            if (!shown || f == nullptr) continue;
            const float w = f->options().width + 2 * kRefusedMargin,
                        h = f->options().height + 2 * kRefusedMargin;
            auto frame =
                eng.newRect(*refusalLayer_, f->x + f->options().width / 2, f->y, w, h, kRefusedCorner);
            frame->fill = {0, 0, 0, 0};
            frame->stroke = kRefusedColor;
            frame->strokeWidth = kRefusedStroke;
        }
        eng.audio.play(app.myapp.sounds.bad);
        eng.console.line("the profile was not saved: the service refused " +
                         (field.empty() ? std::string("it") : field));
    }

    void clearRefusal() { utility::CleanGroup(refusalLayer_.get()); }

    // The camera's first use on this device is a grown-up's decision: the check comes before the camera
    // (and the system's permission prompt).
    void openCamera() {
        if (!app.session().playerId()) {
            eng.console.line("the camera waits for a player id: save the profile first");
            return;
        }
        if (!app.session().cameraAllowed()) {
            if (!gateLayer_) gateLayer_ = eng.newGroup(view());
            if (gateLayer_->numChildren() > 0) return;
            openParentalGate(app, *gateLayer_, whileOwned([this] {
                                 app.session().allowCamera();
                                 capturePhoto();
                             }));
            return;
        }
        capturePhoto();
    }

    void capturePhoto() {
        engine::Console& console = eng.console;
        eng.camera.capture(whileOwned(
            [this](std::optional<std::string> picture) {
                if (!picture) {
                    eng.console.line("No Image Selected");
                    return;
                }
                usePhoto(*picture);
            },
            [&console](std::optional<std::string> picture) {
                if (picture)
                    console.line("the camera picture came after the profile screen closed; it is not used");
            }));
    }

    // A picture from the camera: scaled to cover 90% of the screen, stored as <id>.jpg, uploaded,
    // announced with the photo flag, and shown.
    void usePhoto(const std::string& picture) {
        const float W = app.W(), H = app.H();
        const engine::Size natural = eng.renderer.pictureSize(picture);
        if (natural.w <= 0 || natural.h <= 0) {
            eng.console.line("the camera picture cannot be read: " + picture);
            return;
        }
        const float scale = kPhotoCoverShare * std::max(W / natural.w, H / natural.h);
        auto shown = eng.newImage(view(), picture, natural.w, natural.h, W / 2, H / 2);
        shown->xScale = shown->yScale = scale;
        const engine::Size size{natural.w * scale, natural.h * scale};
        const engine::Vec2 origin{W / 2 - size.w / 2, H / 2 - size.h / 2};
        const std::string file = photoFile();
        const std::string path = eng.files.path(file, engine::Folder::Documents);
        const bool saved = eng.renderer.renderToJpeg(path, origin, size, [&] {
            engine::DrawContext ctx(eng.renderer);
            shown->draw(ctx, engine::Affine{}, 1.0f);
        });
        shown->removeSelf();
        eng.renderer.forget(picture);
        eng.renderer.forget(path);
        if (!saved) {
            eng.console.line("cannot save the photo as " + path);
            return;
        }
        eng.files.persist(file, engine::Folder::Documents);
        engine::Console& console = eng.console;
        // The answer may come after the screen has gone: then only the console hears of it. The photo
        // goes only when a grown-up allowed it; the session decides.
        auto showIfOwned = whileOwned([this] { showImage(); });
        app.session().uploadPhoto(file, [showIfOwned, &console](const engine::HttpAnswer& answer) {
            if (answer.networkError) {
                console.line("photo upload failed: " + answer.error);
                return;
            }
            if (!isSuccessStatus(answer.status)) {
                console.line("photo upload refused: the service answered " + std::to_string(answer.status));
                return;
            }
            console.line("upload complete!");
            showIfOwned();
        });
        app.session().announcePhoto(answerHandler());
        showImage();
    }

    std::string photoFile() {
        const std::optional<long long> id = app.session().playerId();
        return id ? std::to_string(*id) + ".jpg" : std::string();
    }

    void showImage() {
        const std::string file = photoFile();
        if (file.empty() || !eng.files.exists(file, engine::Folder::Documents)) return;
        utility::CleanGroup(photoLayer_.get());
        eng.newImage(*photoLayer_, eng.files.path(file, engine::Folder::Documents), kPhotoSize, kPhotoSize,
                     app.W() / 2, kPhotoY);
    }

    PlayerValues values_;
    std::shared_ptr<TextField> nameField_, ageField_;
    std::shared_ptr<RadioButton> boyRadio_, girlRadio_;
    engine::GroupPtr photoLayer_, refusalLayer_, gateLayer_, savedCue_;
    engine::TimerId savedFade_;
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_playerinfo(App& app) { return std::make_unique<scr_playerinfo>(app); }

}  // namespace wordlark
