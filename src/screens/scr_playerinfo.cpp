// The player profile screen: the player's name, age and gender under which the ranking shows them, and a
// camera photo. Save stores the player record and sends the profile update; a new photo is stored,
// uploaded and announced with the photo flag set. Home leads back to the main menu.
#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/translations.h"
#include "controls/radio_button.h"
#include "controls/text_field.h"
#include "net/player_record.h"
#include "net/ranking_client.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

constexpr const char* kRecordFile = "playerinfo.json";
constexpr const char* kUploadPath = "playerimage.php";
constexpr double kMenuSlideMs = 100;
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

// The age field's digits as a whole number; an emptied field is age 0.
int ageFromDigits(const std::string& digits) {
    int age = 0;
    for (char c : digits)
        if (c >= '0' && c <= '9') age = std::min(age * 10 + (c - '0'), 999);
    return age;
}

// The player record of `playerinfo` with the form's values written in. It becomes connected, with the id,
// only when the values carry a player id: a record is never connected without one. Other keys are kept.
nlohmann::json recordFrom(const nlohmann::json& playerinfo, const PlayerValues& v) {
    nlohmann::json record = playerinfo.is_array() && !playerinfo.empty() && playerinfo.front().is_object()
                                ? playerinfo.front()
                                : nlohmann::json::object();
    if (v.playerId) {
        record["connected"] = true;
        record["mysql_player_id"] = *v.playerId;
    }
    record["playername"] = v.name;
    record["country"] = v.country;
    if (v.hasCity) record["city"] = v.city;
    else record.erase("city");
    record["age"] = v.age;
    record["gender"] = v.gender;
    return record;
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
        engine::ImageButton::Options saveOptions;
        saveOptions.picture = "button/btn_save.png";
        saveOptions.pressedPicture = "button/btn_save_ovr.png";
        saveOptions.width = saveOptions.height = kButtonSize;
        saveOptions.onPress = [this](engine::ImageButton&) { onSave(); };  // Save acts when pressed down
        auto save = std::make_shared<engine::ImageButton>(eng.renderer, eng.input, std::move(saveOptions));
        save->x = W / 2 - kButtonFromCentre;
        save->y = H - kButtonFromBottom;
        view().insertObject(save);
        app.newButton(view(), "button/btn_home.png", "button/btn_home_ovr.png", kButtonSize, kButtonSize, W / 2 + kButtonFromCentre,
                      H - kButtonFromBottom,
                      [this](engine::ImageButton&) { eng.scenes.gotoScene("scene_play", {engine::Transition::SlideLeft, kMenuSlideMs, {}}); });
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
        o.onEvent = [this](engine::ImageButton&, const engine::TouchEvent&) { eng.console.line("Start Camera Capture"); };
        o.onPress = [this](engine::ImageButton&) { openCamera(); };
        auto camera = std::make_shared<engine::ImageButton>(eng.renderer, eng.input, std::move(o));
        camera->x = W / 2 + kCameraLeftFromCentre + kCameraSize / 2;
        camera->y = kCameraTop + kCameraSize / 2;
        view().insertObject(camera);
    }

    void buildLabels() {
        const std::string& lang = app.lang();
        const auto style = app.boldFont(kLabelSize);
        const std::pair<const char*, float> labels[] = {{"Name", kNameY}, {"Gender", kGenderY}, {"Age", kAgeY}, {"Country", kCountryY}};
        for (const auto& [key, y] : labels) {
            auto label = eng.newText(view(), std::string(translate(key, lang)), kLabelX, y, style, kLabelColor);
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
        if (values_.playerId) app.ranking().playerId = values_.playerId;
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

    void storeRecord(const PlayerValues& v) {
        app.myapp.playerinfo = withRecord(app.myapp.playerinfo, recordFrom(app.myapp.playerinfo, v));
        app.util.savedata(kRecordFile, engine::Folder::Documents, app.myapp.playerinfo);
    }

    // Save, on press. With an id: store the record and send the profile update. Without one: store the
    // values and register the player with them; the id that comes back completes the record.
    void onSave() {
        blurFields();
        auto& ranking = app.ranking();
        const PlayerValues v = values_;
        if (v.playerId) {
            ranking.playerId = v.playerId;
            storeRecord(v);
            ranking.save_remote_mysql(v);
            return;
        }
        storeRecord(v);
        if (registering_) return;
        registering_ = true;
        std::weak_ptr<int> alive = alive_;
        App& a = app;
        ranking.register_player(v, [this, alive, &a, v](bool ok) {
            const bool here = !alive.expired();
            if (here) registering_ = false;
            if (!ok || !a.ranking().playerId) return;
            PlayerValues done = here ? values_ : v;
            done.playerId = a.ranking().playerId;
            if (here) values_.playerId = done.playerId;
            a.myapp.playerinfo = withRecord(a.myapp.playerinfo, recordFrom(a.myapp.playerinfo, done));
            a.util.savedata(kRecordFile, engine::Folder::Documents, a.myapp.playerinfo);
        });
    }

    void openCamera() {
        if (!values_.playerId) {
            eng.console.line("the camera waits for a player id: save the profile first");
            return;
        }
        std::weak_ptr<int> alive = alive_;
        engine::Console& console = eng.console;
        eng.camera.capture([this, alive, &console](std::optional<std::string> picture) {
            if (alive.expired()) {
                if (picture) console.line("the camera picture came after the profile screen closed; it is not used");
                return;
            }
            if (!picture) {
                eng.console.line("No Image Selected");
                return;
            }
            usePhoto(*picture);
        });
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
        auto& ranking = app.ranking();
        std::weak_ptr<int> alive = alive_;
        engine::Console& console = eng.console;
        // The answer may come after the screen has gone: then only the console hears of it.
        ranking.uploadBinary(file, ranking.baseUrl() + kUploadPath, [this, alive, &console](const engine::HttpAnswer& answer) {
            if (answer.networkError) {
                console.line("photo upload failed: " + answer.error);
                return;
            }
            console.line("upload complete!");
            if (!alive.expired()) showImage();
        });
        ranking.withphoto = 1;
        ranking.save_remote_mysql(values_);
        showImage();
    }

    std::string photoFile() const { return values_.playerId ? std::to_string(*values_.playerId) + ".jpg" : std::string(); }

    void showImage() {
        const std::string file = photoFile();
        if (file.empty() || !eng.files.exists(file, engine::Folder::Documents)) return;
        utility::CleanGroup(photoLayer_.get());
        eng.newImage(*photoLayer_, eng.files.path(file, engine::Folder::Documents), kPhotoSize, kPhotoSize, app.W() / 2, kPhotoY);
    }

    PlayerValues values_;
    std::shared_ptr<TextField> nameField_, ageField_;
    std::shared_ptr<RadioButton> boyRadio_, girlRadio_;
    engine::GroupPtr photoLayer_;
    bool registering_ = false;
    // Camera pictures, registrations and uploads may come back after the screen is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_playerinfo(App& app) { return std::make_unique<scr_playerinfo>(app); }

}  // namespace wordlark
