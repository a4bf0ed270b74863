#pragma once
// The waiting indicators of running requests: one cell per name, copied from the template when
// first asked for and placed under the node the request names. A cell shows a spinner and the
// request's description.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "meta/singletons.h"
#include "platform/ui.h"

namespace tf {

class WaittingUI : public InstanceMonoBase<WaittingUI> {
  public:
    struct Cell {
        Ref<GameObject> node;
        Ref<Text> text_desc;  // the label at "Content/Text"
        int status = 0;       // 0: hidden
    };
    // Builds one cell under its parent; set in the scene (the look lives there).
    std::function<GameObject*(Engine&, GameObject*)> cellPrefab;

    std::vector<Cell*> cells;
    std::map<std::string, Cell> usedCells;
    Ref<GameObject> cellTemp;  // the child "CellTemp", hidden

    void Show(const std::string& name, GameObject* parent, const std::string& desc);
    // Keyed by the parent's name.
    void Show(GameObject* parent, const std::string& desc);
    void Hide(const std::string& name);
    // The indicator of a running request, by the rules both clients share: keyed by the name
    // of PARENTEX and placed under it when there is one, else NAME under PARENT; a request
    // that names neither shows nothing.
    void ShowForRequest(GameObject* parentEx, const std::string& name, GameObject* parent,
                        const std::string& desc);
    void HideForRequest(GameObject* parentEx, const std::string& name);
    bool HasOpenedUI() const;
    // The names of the visible indicators, for the state dump.
    std::vector<std::string> VisibleNames() const;

  protected:
    void _Awake() override;

  private:
    Cell MakeCell(GameObject* parent);
};

// Turns a ring of squares so that one bright square runs round it, on real time, so it moves
// while a popup has stopped the game clock.
class WaitSpinner : public Behaviour {
  public:
    std::vector<Image*> dots;
    float stepSeconds = 0.09f;
    void Update() override;
    double SecondsToNextChange() const override { return EveryFrameWhile(!dots.empty(), true); }

  private:
    float clock_ = 0;
};

}  // namespace tf
