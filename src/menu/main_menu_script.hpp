#pragma once
#include <optional>
#include <string>

#include "game/match_save.hpp"
#include "platform/scene/binder.hpp"
#include "platform/scene/component.hpp"

class Image;
class SceneObject;
class AnalyticsParams;

// The menu scene's controller: three screens (mode choice, friends, computer), one handler per
// button, and the match settings the board scene reads. The settings are class-level: they live
// for the whole process, survive scene loads and are never stored; only the computer level's
// name is remembered between runs, in the settings store under "AILevel".
class MainMenuScript : public Component {
public:
    // --- match settings, written by the menu, read by the board
    static inline int howManyPlayers = 0;
    static inline bool isAIActive = false;
    static inline int AILevel = 5;  // easy 1, medium 5, hard 10
    static inline float aiRollDiceWaitTime = 0.5f;
    static inline float aiMovePlayerCoinWaitTime = 0.5f;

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

    // Puts every class-level value back to its value at process start: for tests, which run
    // many "processes" in one.
    static void resetClassState();

private:
    struct LevelSlot;
    static const LevelSlot kLevels[3];

    void selectLevel(const LevelSlot& level);
    void startMatch(int players, bool againstComputer, const char* event);
    void showScreen(SceneObject* screen);
    void report(const std::string& event, const AnalyticsParams& parameters);
    void report(const std::string& event);

    // The saved match the first screen offers, read when the menu starts.
    std::optional<SavedMatch> offered_;

    // True until the menu has been shown once in this process.
    static inline bool OnLaunch = true;
};
