/*
 * Shows and hides waiting indicators, one cell per name, and animates the spinner's dots. Show
 * builds a cell the first time a name is used and reuses it afterwards; Hide only deactivates it.
 * The request forms prefer the name of parentEx over the given one, so showing and hiding must get
 * the same arguments to reach the same cell.
 */
#include "server/waitting_ui.h"

#include <cmath>

#include "platform/engine.h"

namespace tf {

void WaittingUI::_Awake() {
    if (!cellTemp && cellPrefab) {
        cellTemp = cellPrefab(engine(), gameObject());
        cellTemp->setName("CellTemp");
    }
    if (cellTemp) cellTemp->SetActive(false);
}

WaittingUI::Cell WaittingUI::MakeCell(GameObject* parent) {
    Cell cell;
    if (!cellPrefab) return cell;
    GameObject* node = engine().Instantiate(cellPrefab, parent ? parent : gameObject());
    cell.node = node;
    if (GameObject* label = node->Find("Content/Text"))
        cell.text_desc = label->GetComponent<Text>();
    return cell;
}

void WaittingUI::Show(const std::string& name, GameObject* parent, const std::string& desc) {
    auto it = usedCells.find(name);
    // A cell whose parent went away with its scene is made again.
    if (it == usedCells.end() || !it->second.node) {
        Cell made = MakeCell(parent);
        if (!made.node) return;
        made.node->setName(name);
        usedCells[name] = made;
        it = usedCells.find(name);
        // Rebuilt from the map so that cells points to each entry in name order; map entries keep
        // their addresses when others are added.
        cells.clear();
        for (auto& [key, c] : usedCells) cells.push_back(&c);
    }
    Cell& cell = it->second;
    // Shows are not counted: a second Show before Hide changes nothing, its desc included, and one
    // Hide ends both.
    if (cell.status < 1) {
        cell.status = 1;
        cell.node->SetActive(true);
        if (Text* label = cell.text_desc.get()) {
            label->gameObject()->SetActive(!desc.empty());
            if (!desc.empty()) label->text = desc;
        }
    }
}

void WaittingUI::Show(GameObject* parent, const std::string& desc) {
    if (parent) Show(parent->name(), parent, desc);
}

void WaittingUI::Hide(const std::string& name) {
    auto it = usedCells.find(name);
    if (it == usedCells.end()) return;
    it->second.status = 0;
    if (GameObject* node = it->second.node.get()) node->SetActive(false);
}

void WaittingUI::ShowForRequest(GameObject* parentEx, const std::string& name, GameObject* parent,
                                const std::string& desc) {
    if (parentEx)
        Show(parentEx, desc);
    else if (!name.empty())
        Show(name, parent, desc);
}

void WaittingUI::HideForRequest(GameObject* parentEx, const std::string& name) {
    if (parentEx)
        Hide(parentEx->name());
    else if (!name.empty())
        Hide(name);
}

bool WaittingUI::HasOpenedUI() const {
    return !VisibleNames().empty();
}

std::vector<std::string> WaittingUI::VisibleNames() const {
    std::vector<std::string> names;
    // A cell switched on under an inactive parent does not count as visible.
    for (const auto& [name, cell] : usedCells)
        if (GameObject* node = cell.node.get(); node && node->activeInHierarchy())
            names.push_back(name);
    return names;
}

void WaitSpinner::Update() {
    if (dots.empty()) return;
    clock_ += engine().time().unscaledDeltaTime;
    // fmod wraps the elapsed steps round the row: 9.5 steps over 8 dots put the lead at 1. Dot 0
    // is then 1 behind (alpha 0.8), dot 7 is (1 - 7 + 8) % 8 = 2 behind (0.6), and from 4 behind
    // the floor of 0.3 holds.
    const int lead = static_cast<int>(std::fmod(clock_ / stepSeconds, dots.size()));
    const int count = static_cast<int>(dots.size());
    for (int i = 0; i < count; ++i) {
        // The lead square is bright and the ones behind it fade, like a comet's tail.
        const int behind = (lead - i + count) % count;
        dots[i]->color.a = std::max(0.3f, 1.0f - 0.2f * static_cast<float>(behind));
    }
}

}  // namespace tf
