#pragma once
#include <optional>
#include <string>

#include "game/match_save.hpp"
#include "game/match_settings.hpp"
#include "platform/scene/binder.hpp"
#include "platform/scene/component.hpp"

class Image;
class SceneObject;
class AnalyticsParams;

// What the menu remembers across its scene's loads in one session.
struct MenuMemory {
    // True until the menu has been shown once in this session.
    bool OnLaunch = true;

    static MenuMemory& of(Runtime& runtime) { return runtime.services().session<MenuMemory>(); }
};

// The menu scene's controller: three screens (mode choice, friends, computer), one handler per
// button, and the match settings the board scene reads (MatchSettings, the session's; only the
// computer level's name is remembered between runs, in the settings store under "AILevel").
class MainMenuScript : public Component {
public:
    // --- scene references
    SceneObject* gameSelectionCotainer = nullptr;
    SceneObject* friendsPlayerSelectionContainer = nullptr;
    SceneObject* aiPlayerSelectionContainer = nullptr;
    Image* easyImage = nullptr;
    Image* mediumImage = nullptr;
    Image* hardImage = nullptr;
    Sprite easyNImage, mediumNImage, hardNImage;
    Sprite easySelectedImage, mediumSelectedImage, hardSelectedImage;
    SceneObject* quitObjRef = nullptr;
    SceneObject* backObjRef = nullptr;
    // The continue button of the first screen, shown only while a saved match is offered.
    SceneObject* continueMatchObjRef = nullptr;

    // True while the friends screen or the computer screen is open.
    bool vsFriendsvsAISelected = false;
    // True only while the remembered level is being applied: the selection then stays silent.
    bool settingSavedAIVal = false;

    void bind(Binder& b) override;
    void Start() override;
    void Update() override;
    bool wantsUpdate() const override { return true; }
    // Update only watches the back key.
    bool updatesOnlyOnInput() const override { return true; }
    const OperationTable& operations() const override;
    void writeState(nlohmann::ordered_json& state) const override;

    // Reads the remembered level ("easy" when none) and, from the menu's start, applies it.
    void getorSetAILevel(bool fromStart);
    void saveAIlevel(const std::string& level);

    // --- button handlers
    void vsFriendsSelect();
    void vsAISelect();
    void BackButtonHit();
    void quit();
    void two_player();
    void three_player();
    void four_player();
    void two_player_AI();
    void three_player_AI();
    void four_player_AI();
    void AIEasySelect();
    void AIMediumSelect();
    void AIHardSelect();
    // Resumes the saved match the first screen offers.
    void ContinueMatch();

private:
    struct LevelSlot;
    static const LevelSlot kLevels[3];

    void selectLevel(const LevelSlot& level);
    void startMatch(int players, bool againstComputer, const char* event);
    void showScreen(SceneObject* screen);
    void report(const std::string& event, const AnalyticsParams& parameters);
    void report(const std::string& event);

    MatchSettings& settings() const { return MatchSettings::of(runtime()); }

    // The saved match the first screen offers, read when the menu starts.
    std::optional<SavedMatch> offered_;
};
