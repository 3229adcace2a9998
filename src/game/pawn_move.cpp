// The pawn move: one procedure behind the sixteen move handlers. It updates the record at once
// and sets the token moving; the motion's end starts the next hand-over.
#include <string>

#include "audio/sound_manager_script.hpp"
#include "board_slots.hpp"
#include "game_script.hpp"
#include "match_settings.hpp"
#include "pawn_token.hpp"
#include "platform/scene/builtin_components.hpp"
#include "platform/scene/runtime.hpp"
#include "platform/scene/scene_object.hpp"

namespace {
constexpr float kPawnSpeed = 125;  // scene units per second
}

void GameScript::redPlayerI_UI() { movePawn(pawnSlots()[0]); }
void GameScript::redPlayerII_UI() { movePawn(pawnSlots()[1]); }
void GameScript::redPlayerIII_UI() { movePawn(pawnSlots()[2]); }
void GameScript::redPlayerIV_UI() { movePawn(pawnSlots()[3]); }
void GameScript::greenPlayerI_UI() { movePawn(pawnSlots()[4]); }
void GameScript::greenPlayerII_UI() { movePawn(pawnSlots()[5]); }
void GameScript::greenPlayerIII_UI() { movePawn(pawnSlots()[6]); }
void GameScript::greenPlayerIV_UI() { movePawn(pawnSlots()[7]); }
void GameScript::bluePlayerI_UI() { movePawn(pawnSlots()[8]); }
void GameScript::bluePlayerII_UI() { movePawn(pawnSlots()[9]); }
void GameScript::bluePlayerIII_UI() { movePawn(pawnSlots()[10]); }
void GameScript::bluePlayerIV_UI() { movePawn(pawnSlots()[11]); }
void GameScript::yellowPlayerI_UI() { movePawn(pawnSlots()[12]); }
void GameScript::yellowPlayerII_UI() { movePawn(pawnSlots()[13]); }
void GameScript::yellowPlayerIII_UI() { movePawn(pawnSlots()[14]); }
void GameScript::yellowPlayerIV_UI() { movePawn(pawnSlots()[15]); }

void GameScript::movePawn(const PawnSlot& pawn) {
    const SideSlot& side = slotOf(pawn.side);
    const char* tag = side.tag;
    const PawnSlot* mates = pawnsOf(pawn.side);
    const std::vector<SceneObject*>& path = this->*side.path;
    int& s = this->*pawn.steps;
    const int n = static_cast<int>(path.size());
    const int d = selectDiceNumAnimation;
    const int players = MatchSettings::of(runtime()).howManyPlayers;
    auto passTurn = [&] {
        if (std::optional<Side> next = nextSide(pawn.side, players)) playerTurn = tagOf(*next);
    };
    // The squares s .. s + d - 1, each written into the record in turn, so that it ends with the
    // square the token stops on.
    auto walkPoints = [&] {
        std::vector<Vec3> points;
        points.reserve(static_cast<std::size_t>(d));
        for (int i = 0; i < d; ++i) {
            points.push_back(path[s + i]->position());
            *pawn.currentSquare = path[s + i]->name;
        }
        return points;
    };

    playCue(SoundCues::of(runtime()).playerAudioSource);
    for (int i = 0; i < 4; ++i) {
        (this->*mates[i].border)->SetActive(false);
        setTapTarget(mates[i], false);
    }
    for (int i = 0; i < 4; ++i) (this->*mates[i].button)->interactable = false;

    const bool ownTurn = playerTurn == tag;
    if (ownTurn && n - s > d) {
        if (s < 1) {
            if (!(s == 0 && d == 6)) return;
            // Entry move: out of the base onto square 0; the 6 keeps the turn.
            *pawn.currentSquare = path[0]->name;
            s = 1;
            playerTurn = tag;
            currentPlayerName = pawn.pawnName;
            requestMotion(pawn, {path[0]->position()});
            return;
        }
        // Walk.
        std::vector<Vec3> points = walkPoints();
        s += d;
        if (d == 6)
            playerTurn = tag;
        else
            passTurn();
        currentPlayerName = pawn.pawnName;
        requestMotion(pawn, std::move(points));
    } else if (ownTurn && n - s == d) {
        // Finishing move: onto the home square; the turn stays whatever the roll.
        std::vector<Vec3> points = walkPoints();
        s += d;
        playerTurn = tag;
        requestMotion(pawn, std::move(points));
        this->*side.inHouse += 1;
        runtime().Log("Cool !!");
        (this->*pawn.button)->enabled = false;
    } else {
        // Blocked: the roll overshoots the home square (or it is not this side's turn).
        runtime().Log("You need " + std::to_string(n - s) + " to enter into the house.");
        int matesSteps = 0;
        for (int i = 0; i < 4; ++i)
            if (&mates[i] != &pawn) matesSteps += this->*mates[i].steps;
        if (matesSteps != 0 || d == 6) return;
        passTurn();
        InitializeDice();
    }
}

void GameScript::requestMotion(const PawnSlot& pawn, std::vector<Vec3> points) {
    if (resumed_)
        if (auto* token = (this->*pawn.token)->getComponent<PawnTokenScript>())
            token->restingOnResume = false;
    TweenRequest request;
    request.target = this->*pawn.token;
    request.points = std::move(points);
    request.speed = kPawnSpeed;
    request.duration = 2.0;
    request.easing = "elastic";  // no such easing: the facility's default, ease-out exponential
    request.onCompleteTarget = &gameObject();
    request.onComplete = "InitializeDice";
    runtime().tweens().start(request, runtime().now());
}
