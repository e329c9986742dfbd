#include "zelk/services/popup.h"

#include <utility>

#include "engine/ui/ui.h"

namespace zelk {

namespace {

// Removes the handler attached earlier (if its button is still there) and attaches `handler`
// to `button`.
void Attach(const engine::Ref<engine::Button>& button, engine::Ref<engine::Button>& bound,
            int& listener, std::function<void()> handler) {
    if (bound) bound->onClick.Remove(listener);
    bound.Reset();
    listener = 0;
    if (!button) return;
    listener = button->onClick.Add(std::move(handler));
    bound = button;
}

}  // namespace

void Popup::Awake() {
    // The buttons may outlive the popup: the handlers hold it by a Ref.
    engine::Ref<Popup> self(this);
    Attach(btnPrimary, primaryBound_, primaryListener_, [self] {
        if (self) self->OnPrimaryClick();
    });
    Attach(btnSecondary, secondaryBound_, secondaryListener_, [self] {
        if (self) self->OnSecondaryClick();
    });
}

void Popup::OnPrimaryClick() {
    Hide();
    if (PrimaryAction) PrimaryAction();
}

void Popup::OnSecondaryClick() {
    if (SecondaryAction) SecondaryAction();
    Hide();
}

void Popup::SetData(std::optional<std::string> msg, std::function<void()> primary,
                    std::function<void()> secondary) {
    if (msg && text) text->text = std::move(*msg);
    PrimaryAction = std::move(primary);
    SecondaryAction = std::move(secondary);
}

void Popup::Show() {
    gameObject().SetActive(true);
}

void Popup::Hide() {
    gameObject().SetActive(false);
}

}  // namespace zelk
