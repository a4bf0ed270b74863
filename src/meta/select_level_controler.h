#pragma once
// The level map: a tall map scrolled with the finger, the level buttons with their faces and
// stars, the marker on the newest level, the coins, the lives and the countdown to the next.
#include <array>
#include <vector>

#include "platform/components.h"
#include "platform/event.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace tf {

struct WorldMapBoundary {
    float minY = 0, maxY = 0;
    void Set(float min, float max) {
        minY = min;
        maxY = max;
    }
    float Clamp(float value) const { return std::clamp(value, minY, std::max(minY, maxY)); }
    Vec3 ClampCameraPosition(Vec3 position, float orthoSize) const {
        position.y = std::clamp(position.y, minY, std::max(minY, maxY - orthoSize));
        return position;
    }
};

class LevelBtn;

// The map camera: a drag moves where it heads, and it glides there at every fixed step.
class WorldCameraBehaviour : public Behaviour {
  public:
    bool isDragging = false;
    Vec3 tempPosition;
    float lerpValue = 0.2f;
    Vec3 targetPosition{0, 0, -10};
    float uiworldRatio = 0.01f;
    WorldMapBoundary boundary;
    LevelBtn* btnSelected = nullptr;

    void SetBoundary(float x, float y) { boundary.Set(x, y); }
    void Update() override;
    void FixedUpdate() override;
    // The map glides on to where the finger left it.
    double SecondsToNextChange() const override {
        return EveryFrameWhile(transform().localPosition != targetPosition);
    }

  private:
    // Presses and releases are caught every frame and handled at the next fixed step.
    bool pendingDown_ = false;
    bool pendingUp_ = false;
};

// Measures the map from its background pieces: the camera goes no higher than the view's top
// on the topmost piece's top, and no lower than the view's bottom on the lowest piece's bottom.
class MapGenerator : public Behaviour {
  public:
    WorldCameraBehaviour* cam = nullptr;
    void Awake() override { Measure(); }
    // Sets the camera's stops for its present view (again after the view's height changes).
    void Measure();
};

class SelectLevelControler : public Behaviour {
  public:
    static inline Ref<SelectLevelControler> instance;

    Button* bSound = nullptr;
    Button* bHome = nullptr;
    Button* bMoreCoin = nullptr;
    Text* tCoin = nullptr;
    Text* tHeartTime = nullptr;
    std::vector<GameObject*> heartList;
    SpriteRef sprLevelButtonPassed = nullptr;
    SpriteRef sprLevelButtonNoPassed = nullptr;
    GameObject* highLight = nullptr;
    GameObject* MoreHeartPopup = nullptr;
    WorldCameraBehaviour* worldCamera = nullptr;

    // The coins owned, which the coin label follows while the map is up.
    int coin() const;
    void Awake() override;
    void Start() override;
    void bSoundClick();
    void GoToHome();
    void ShowMoreCoinPopup();
    void InitHeart();
    // What a tap on an unlocked level's button does: the level becomes current and last
    // played, the progress is saved and the play scene fades in. Without a shape pool (refused
    // at start-up) nothing of this happens: an error is logged and the map stays.
    static void PlayLevel(int level);
    // The level the marker stands on (0: none).
    int highlightLevel = 0;
    // The highest level with a button on the map (set in the scene; 0: no limit). Past the last
    // level, the map opens on it and the marker stands on it.
    int lastMapLevel = 0;
    // Reference pixels of the screen's top that the map's bar covers (set in the scene).
    float topBarHeight = 0;
    // How far a level's button, its stars and the marker reach above and below its centre,
    // with some air (world units; set in the scene).
    float levelReach = 0;
    // Whether a level whose button stands at world height Y shows whole, clear of the top bar,
    // with the map camera at height CAMERAY.
    bool ShowsWhole(float y, float cameraY) const;
};

class LevelBtn : public Behaviour {
  public:
    int level = 1;
    TextMesh* number = nullptr;
    GameObject* starGroup = nullptr;
    std::array<GameObject*, 3> stars{};
    // The three empty places the stars fill, shown on every level that can be played.
    GameObject* starSlots = nullptr;
    SpriteRenderer* spr = nullptr;

    void Start() override;
    void TextInit();
    void StarInit();
    void SpriteInit();
    void OnPointerDown() override;
    void OnPointerUp() override;
};

}  // namespace tf
