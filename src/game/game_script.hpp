#pragma once
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board_rules.hpp"
#include "board_slots.hpp"
#include "match_save.hpp"
#include "platform/motion/geometry.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/random.hpp"

class Button;
class Image;
class TriggerBox;
struct SavedMatch;

// A pawn's entry in its board's pawn table: its names, what the scene file gives it (its record
// names the token, the highlight border and the pawn button) and where it stands in the match.
struct PawnEntry : PawnSlot {
    SceneObject* token = nullptr;
    SceneObject* border = nullptr;  // the highlight border, the pawn's tap target
    Button* button = nullptr;       // on the token: marks a pawn that may be chosen
    TriggerBox* box = nullptr;      // the token's trigger box
    Vec3 basePos;                   // where the token stands in its base
    int steps = 0;                  // 0 in the base, 1 .. path length on the path
    // The name of the square the pawn last moved onto ("none" before its first move); a captured
    // pawn keeps it while it waits in its base.
    std::string square = "none";
};

// A side's entry in its board's side table.
struct SideEntry : SideSlot {
    int totalInHouse = 0;                      // its pawns home
    SceneObject* frame = nullptr;              // the turn frame round its base
    SceneObject* diceRef = nullptr;            // its die marker, shown for a side in play
    SceneObject* screen = nullptr;             // the finished overlay over its base
    SceneObject* diceRollPos = nullptr;        // the corner the die goes to in its turn
    std::vector<SceneObject*> movementBlocks;  // its colour path, base exit to home square
};

// The board controller: one per board scene, holding the whole state of a match and the
// references to everything the match drives. The pawns and sides are tables, and every
// procedure over them is written once. The steps of the turn cycle live in a file each:
// board_setup, hand_over, dice_roll, eligibility, pawn_move, capture, win_detection and
// end_of_game.
class GameScript : public Component {
public:
    GameScript();

    // --- the board record
    std::array<PawnEntry, 16> pawns;  // in pawn order (see pawnSlots())
    std::array<SideEntry, 4> sides;   // in record order, indexed by Side

    SideEntry& sideOf(Side side) { return sides[static_cast<int>(side)]; }
    const SideEntry& sideOf(Side side) const { return sides[static_cast<int>(side)]; }
    // The side's four pawns, I to IV.
    std::span<PawnEntry, 4> pawnsOf(Side side) {
        return std::span<PawnEntry, 4>(pawns.data() + pawnIndex(side, 0), 4);
    }
    std::span<const PawnEntry, 4> pawnsOf(Side side) const {
        return std::span<const PawnEntry, 4>(pawns.data() + pawnIndex(side, 0), 4);
    }

    // The side whose turn it is; nobody's once the match has ended.
    std::optional<Side> playerTurn = Side::Red;
    SceneObject* diceRoll = nullptr;
    Button* DiceRollButton = nullptr;
    // The side the last roll was offered to; nobody's before the first.
    std::optional<Side> lastRolledPlayer;
    bool aiRolling = false;
    // The name of the square the last mover stands on ("none" before the first capture step).
    std::string currentPlayer = "none";
    // The pawn (its index) of the latest entry move or walk; none before the first.
    std::optional<int> currentPlayerName;

    int selectDiceNumAnimation = 0;

    std::unique_ptr<RandomGenerator> randomNo;

    SceneObject* confirmScreen = nullptr;
    SceneObject* gameCompletedScreen = nullptr;

    Sprite AIImageRollRef, RollImageRollRef;
    SceneObject* RollImageObjectRef = nullptr;
    SceneObject* DiceImageObjRef = nullptr;
    Image* diceImageRef = nullptr;
    std::vector<Sprite> DiceImagesList, diceAnimImagesRefList;

    bool exitOpen = false;
    std::vector<Side> winnersList;  // in finishing order
    // How often each face 1 to 6 has been rolled in this match.
    std::array<int, 6> rolled{};

    // The fast-forward button, and its pictures at normal speed and while it runs.
    SceneObject* fastForwardButton = nullptr;
    Sprite fastForwardSprite, fastForwardOnSprite;

    // --- scene start (board_setup.cpp)
    void Start() override;
    void setColliders();
    void enableDisableCollider(bool val);

    // --- hand-over (hand_over.cpp)
    void InitializeDice();
    void InitializeDiceDelay();
    void setDiceInteractableStatus();

    // --- roll (dice_roll.cpp)
    void DiceRoll();
    Routine rollDice();
    Routine diceAnimation(float delay, int imageNum);

    // --- eligibility and the computer's choice (eligibility.cpp)
    Routine PlayersNotInitialized();
    Routine movePlayer(std::vector<SceneObject*> list);

    // --- the pawn move (pawn_move.cpp): the handler of every pawn's highlight border, given
    // the pawn's index in the pawn table.
    void movePawn(int pawn);

    // --- hand-over steps 2 and 3 (win_detection.cpp, capture.cpp)
    void winDetection();
    void captureStep();

    // --- end of match, replay and exit (end_of_game.cpp)
    Routine GameCompletedRoutine();
    void yesGameCompleted();
    void noGameCompleted();
    void ExitMethod();
    void yesMethod();
    void noMethod();

    // --- fast-forward (fast_forward.cpp): in a match against the computer once the person has
    // finished, the clock may run four times as fast until the winners panel shows.
    static constexpr double kFastForwardScale = 4;
    void FastForward();
    void offerFastForward();
    void endFastForward();
    // The board scene ends (or the game does): the match's analytics events are sent at once.
    void OnDestroy() override;
    // The back-key check, once per frame.
    void Update() override;
    bool wantsUpdate() const override { return true; }
    bool updatesOnlyOnInput() const override { return true; }

    // --- the match kept across the game being killed (match_resume.cpp)
    // Saves the match at a hand-over.
    void saveMatch();
    // Puts the board as a save found it, then carries on at its hand-over.
    void resumeMatch(const SavedMatch& match);
    Routine resumeAtHandOver(std::array<std::string, 16> squares);
    std::array<int, 4> pathLengths() const;

    // --- platform glue (board_setup.cpp, board_state.cpp)
    void bind(Binder& b) override;
    const OperationTable& operations() const override;
    void writeState(nlohmann::ordered_json& state) const override;

    // Whether a tap on the pawn's highlight border reaches its move handler: only while the game
    // waits for a person to choose between highlighted pawns, never while the choice routine is
    // about to move a pawn by itself (so one roll can never move a pawn twice).
    bool tapTargetLive(const PawnEntry& pawn) const;

private:
    // The last save, as a record and as its text: their capacity is reused by the next.
    SavedMatch saved_;
    std::string saveText_;
    // Whether this board resumed a saved match: only then may a token be resting where the save
    // put it, which its first move ends.
    bool resumed_ = false;

    void requestMotion(const PawnEntry& pawn, std::vector<Vec3> points);
    void clearSideSelection(Side side);
    void setTapTarget(const PawnEntry& pawn, bool live);
};
