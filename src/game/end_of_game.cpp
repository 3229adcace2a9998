// The end of a match, replay and exit: the winners panel after the match, its two answers, and
// the exit confirmation opened by the board's exit button or the back key at any time.
#include "audio/sound_manager_script.hpp"
#include "board_services.hpp"
#include "game_script.hpp"
#include "match_save.hpp"
#include "match_settings.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"
#include "winner_manager.hpp"

Routine GameScript::GameCompletedRoutine() {
    reportBoardEvent(runtime(), "Game_Completed", {{"Players", MatchSettings::of(runtime()).howManyPlayers}});
    co_await Wait(1.5);
    if (WinnerManager* winners = gameCompletedScreen->getComponent<WinnerManager>())
        winners->setWinners(winnersList);
    endFastForward();
    gameCompletedScreen->setActive(true);
}

void GameScript::yesGameCompleted() {
    showInterstitialIfAdsManager(runtime());
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    reportBoardEvent(runtime(), "Replay_InGame_Action", {{"Action", std::string("Yes")}});
    runtime().loadScene("Ludo");
}

void GameScript::noGameCompleted() {
    showInterstitialIfAdsManager(runtime());
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    reportBoardEvent(runtime(), "Replay_InGame_Action", {{"Action", std::string("No")}});
    runtime().loadScene("Main Menu");
}

// The board scene ends (or the game does): the match's analytics events are sent at once, and
// leaving the board (the exit confirmation's yes) leaves the clock at normal speed.
void GameScript::OnDestroy() {
    sendBoardEventsNow(runtime());
    runtime().display().timeScale = 1;
}

// The back key held down opens the confirmation once: it is then shown, so the check fails.
void GameScript::Update() {
    if (runtime().backKeyHeld() && !confirmScreen->activeSelf()) {
        reportBoardEvent(runtime(), "Exit_From_InGame_Appear");
        ExitMethod();
    }
}

void GameScript::ExitMethod() {
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    confirmScreen->setActive(true);
    exitOpen = true;
    showInterstitialIfAdsManager(runtime());
}

void GameScript::yesMethod() {
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    reportBoardEvent(runtime(), "Exit_From_InGame_Action", {{"Action", std::string("Yes")}});
    // The confirmation says the game will be lost: it is, and nothing is offered to continue.
    discardMatch(runtime());
    runtime().loadScene("Main Menu");
}

void GameScript::noMethod() {
    playCue(SoundCues::of(runtime()).buttonAudioSource);
    confirmScreen->setActive(false);
    exitOpen = false;
    reportBoardEvent(runtime(), "Exit_From_InGame_Action", {{"Action", std::string("No")}});
}
