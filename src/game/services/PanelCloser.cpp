// Hiding a panel from its own controls.
#include "services/PanelCloser.h"

namespace barrage {

void PanelCloser::Describe(platform::ClassBuilder<PanelCloser>& c) {
  c.Field("panelG", &PanelCloser::panelG).Operation("OnClose", &PanelCloser::OnClose);
}

void PanelCloser::OnClose() {
  platform::GameObject* panel = panelG ? panelG.Get() : gameObject();
  panel->SetActive(false);
}

}  // namespace barrage
