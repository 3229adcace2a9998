#include "menu/main_menu_script.hpp"

#include <nlohmann/json.hpp>

#include "audio/sound_manager_script.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "services/analytics.hpp"

namespace {
constexpr const char* kLevelKey = "AILevel";
constexpr const char* kBoardScene = "Ludo";
}  // namespace

// One computer level: its strength, the name it is remembered by, what it reports, and the
// button picture with its two sprites.
struct MainMenuScript::LevelSlot {
    const char* storedName;
    int aiLevel;
    const char* event;
    const char* action;
    // Pointers to members, not to objects: the table is static, while the pictures belong to
    // whichever menu instance applies it with this->*.
    Image* MainMenuScript::*image;
    Sprite MainMenuScript::*normal;
    Sprite MainMenuScript::*selected;
};

// The order matters: AIEasySelect, AIMediumSelect and AIHardSelect pick their row by index. The
// stored names must stay as they are, or a level remembered earlier no longer matches.
const MainMenuScript::LevelSlot MainMenuScript::kLevels[3] = {
    {"easy", 1, "AIMenu_Action_Easy", "EasySelected", &MainMenuScript::easyImage, &MainMenuScript::easyNImage,
     &MainMenuScript::easySelectedImage},
    {"medium", 5, "AIMenu_Action_Medium", "MediumSelected", &MainMenuScript::mediumImage,
     &MainMenuScript::mediumNImage, &MainMenuScript::mediumSelectedImage},
    {"hard", 10, "AIMenu_Action_Hard", "HardSelected", &MainMenuScript::hardImage,
     &MainMenuScript::hardNImage, &MainMenuScript::hardSelectedImage},
};

void MainMenuScript::bind(Binder& b) {
    b.object("gameSelectionCotainer", gameSelectionCotainer);
    b.object("friendsPlayerSelectionContainer", friendsPlayerSelectionContainer);
    b.object("aiPlayerSelectionContainer", aiPlayerSelectionContainer);
    b.image("easyImage", easyImage);
    b.image("mediumImage", mediumImage);
    b.image("hardImage", hardImage);
    b.sprite("easyNImage", easyNImage);
    b.sprite("mediumNImage", mediumNImage);
    b.sprite("hardNImage", hardNImage);
    b.sprite("easySelectedImage", easySelectedImage);
    b.sprite("mediumSelectedImage", mediumSelectedImage);
    b.sprite("hardSelectedImage", hardSelectedImage);
    b.object("quitObjRef", quitObjRef);
    b.object("backObjRef", backObjRef);
    b.object("continueMatchObjRef", continueMatchObjRef);
}

// Built on the first call and shared by all instances, so the returned reference stays valid.
const OperationTable& MainMenuScript::operations() const {
    static const OperationTable ops = {
        LUDO_OP(MainMenuScript, vsFriendsSelect), LUDO_OP(MainMenuScript, vsAISelect),
        LUDO_OP(MainMenuScript, BackButtonHit),   LUDO_OP(MainMenuScript, quit),
        LUDO_OP(MainMenuScript, two_player),      LUDO_OP(MainMenuScript, three_player),
        LUDO_OP(MainMenuScript, four_player),     LUDO_OP(MainMenuScript, two_player_AI),
        LUDO_OP(MainMenuScript, three_player_AI), LUDO_OP(MainMenuScript, four_player_AI),
        LUDO_OP(MainMenuScript, AIEasySelect),    LUDO_OP(MainMenuScript, AIMediumSelect),
        LUDO_OP(MainMenuScript, AIHardSelect),    LUDO_OP(MainMenuScript, ContinueMatch),
    };
    return ops;
}

void MainMenuScript::Start() {
    // Every start, also on returning from a match: the client set-up is repeated harmlessly.
    if (Analytics* analytics = Analytics::Instance(runtime())) analytics->InitializeAnalytics();
    showScreen(gameSelectionCotainer);
    MenuMemory& memory = MenuMemory::of(runtime());
    if (memory.OnLaunch) {
        easyImage->sprite = easyNImage;
        report("Launched");
    }
    report("MainMenu_Appear");
    getorSetAILevel(true);
    memory.OnLaunch = false;
    quitObjRef->setActive(true);
    backObjRef->setActive(false);
    offered_ = offeredMatch(runtime());
    continueMatchObjRef->setActive(offered_.has_value());
}

void MainMenuScript::Update() {
    // BackButtonHit clears the flag, so a key held over several frames goes back once.
    if (runtime().backKeyHeld() && vsFriendsvsAISelected) BackButtonHit();
}

void MainMenuScript::writeState(nlohmann::ordered_json& state) const {
    const char* screen = "first";
    if (friendsPlayerSelectionContainer->activeSelf())
        screen = "friends";
    else if (aiPlayerSelectionContainer->activeSelf())
        screen = "computer";
    state["screen"] = screen;
    const MatchSettings& match = settings();
    state["AILevel"] = match.AILevel;
    state["howManyPlayers"] = match.howManyPlayers;
    state["isAIActive"] = match.isAIActive;
    state["resumable"] = offered_.has_value();
    // The level whose button shows its selected picture, as a player sees it.
    state["levelSelected"] = nullptr;
    for (const LevelSlot& level : kLevels)
        if ((this->*level.image)->sprite == this->*level.selected) state["levelSelected"] = level.storedName;
}

void MainMenuScript::getorSetAILevel(bool fromStart) {
    SettingsStore& store = runtime().settings();
    const std::string name = store.hasKey(kLevelKey) ? store.getString(kLevelKey) : "easy";
    if (!fromStart) return;
    settingSavedAIVal = true;
    // Exact, case-sensitive names: anything else selects nothing and keeps AILevel as it is.
    for (const LevelSlot& level : kLevels)
        if (name == level.storedName) {
            selectLevel(level);
            break;
        }
    settingSavedAIVal = false;
}

void MainMenuScript::saveAIlevel(const std::string& level) {
    runtime().settings().setString(kLevelKey, level);
}

void MainMenuScript::vsFriendsSelect() {
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    showScreen(friendsPlayerSelectionContainer);
    vsFriendsvsAISelected = true;
    quitObjRef->setActive(false);
    backObjRef->setActive(true);
    report("MainMenu_Action_FS", {{"Action", "FriendsSelected"}});
}

void MainMenuScript::vsAISelect() {
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    showScreen(aiPlayerSelectionContainer);
    vsFriendsvsAISelected = true;
    quitObjRef->setActive(false);
    backObjRef->setActive(true);
    report("MainMenu_Action_AI", {{"Action", "AISelected"}});
}

void MainMenuScript::BackButtonHit() {
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    showScreen(gameSelectionCotainer);
    vsFriendsvsAISelected = false;
    quitObjRef->setActive(true);
    backObjRef->setActive(false);
    report("BackButtonHit");
}

void MainMenuScript::quit() {
    report("Game_Quit");
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    runtime().quit();
}

// The six handlers differ only in the number of players, the opponent and the event name. None
// sets AILevel, so a match against the computer uses the level last selected.
void MainMenuScript::two_player() { startMatch(2, false, "Player_Selection_2"); }
void MainMenuScript::three_player() { startMatch(3, false, "Player_Selection_3"); }
void MainMenuScript::four_player() { startMatch(4, false, "Player_Selection_4"); }
void MainMenuScript::two_player_AI() { startMatch(2, true, "Player_Selection_2_AI"); }
void MainMenuScript::three_player_AI() { startMatch(3, true, "Player_Selection_3_AI"); }
void MainMenuScript::four_player_AI() { startMatch(4, true, "Player_Selection_4_AI"); }

void MainMenuScript::AIEasySelect() { selectLevel(kLevels[0]); }
void MainMenuScript::AIMediumSelect() { selectLevel(kLevels[1]); }
void MainMenuScript::AIHardSelect() { selectLevel(kLevels[2]); }

void MainMenuScript::ContinueMatch() {
    if (!offered_) return;
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    MatchSettings& match = settings();
    match.howManyPlayers = offered_->players;
    match.isAIActive = offered_->againstComputer;
    match.AILevel = offered_->aiLevel;
    report("MainMenu_Action_Continue", {{"Players", match.howManyPlayers}, {"isAIActive", match.isAIActive}});
    MatchToResume::of(runtime()).pending = std::move(offered_);
    offered_.reset();
    runtime().loadScene(kBoardScene);
}

void MainMenuScript::startMatch(int players, bool againstComputer, const char* event) {
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    // A new match replaces the saved one, also if the board never gets to start.
    MatchToResume::of(runtime()).pending.reset();
    discardMatch(runtime());
    settings().howManyPlayers = players;
    settings().isAIActive = againstComputer;
    report(event, {{"Players", players}, {"isAIActive", againstComputer}});
    runtime().loadScene(kBoardScene);
}

void MainMenuScript::selectLevel(const LevelSlot& level) {
    if (!settingSavedAIVal) playCue(SoundCues::of(runtime()).buttonAudioSource);
    settings().AILevel = level.aiLevel;
    for (const LevelSlot& other : kLevels)
        (this->*other.image)->sprite = &other == &level ? this->*other.selected : this->*other.normal;
    saveAIlevel(level.storedName);
    report(level.event, {{"Action", level.action}});
}

void MainMenuScript::showScreen(SceneObject* screen) {
    for (SceneObject* s :
         {gameSelectionCotainer, friendsPlayerSelectionContainer, aiPlayerSelectionContainer})
        s->setActive(s == screen);
}

void MainMenuScript::report(const std::string& event, const AnalyticsParams& parameters) {
    if (Analytics* analytics = Analytics::Instance(runtime())) analytics->LogAnalytics(event, parameters);
}

void MainMenuScript::report(const std::string& event) { report(event, AnalyticsParams{}); }
