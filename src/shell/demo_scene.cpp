/*
 * Runs a viewing scene in which cards, typed names and buttons all end in a change to the player's
 * figure. BindLayout finds the nodes and hooks the controls; Start then clones one card per listed
 * item or material, so the template and the page contents have to be bound before it. A card keeps
 * only a path or an address and hands it back to DemoScene when tapped. Text fields are read at
 * the moment of the tap, not stored. Callbacks hold an engine::Ref and test it before use, since a
 * tap or a finished load may come after its target has gone.
 */
#include "shell/demo_scene.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "characters/player.h"
#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "records/catalogue.h"

using engine::GameObject;

namespace {

// An index typed in `field`: 0 when empty, nothing when it is not a whole number.
std::optional<int> TypedIndex(const engine::Ref<engine::InputField>& field) {
    // A field that was not bound reads like an empty one, so it gives 0 as well.
    const std::string text = field ? field->text() : "";
    if (text.empty()) return 0;
    int value = 0;
    // Both checks are needed: "12a" parses as 12 without an error but leaves `end` at the "a",
    // while a number too large for int sets `error`. "-3" passes as -3, so a caller that indexes
    // with the value has to check its range.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        engine::LogWarning("DemoScene: \"", text, "\" is not a number");
        return std::nullopt;
    }
    return value;
}

// A card's label: the asset name with its words apart, so that it wraps on the card.
std::string ReadableName(std::string name) {
    for (char& c : name)
        if (c == '_') c = ' ';
    return name;
}

// Without a field the name is empty, which matches only an entry whose own name is empty.
std::string TypedName(const engine::Ref<engine::InputField>& field) {
    return field ? field->text() : "";
}

void Hook(GameObject& node, std::function<void()> action) {
    if (auto* button = node.GetComponent<engine::Button>()) button->onClick.Add(std::move(action));
}

}  // namespace

// [SECTION] Cards and buttons

void DemoSceneItem::OnClickItem() {
    // AddItemCard fills only itemPath and AddMaterialCard only matAddress, so these emptiness
    // checks let a card act on just the one kind it was made for.
    if (demoScene && !itemPath.empty()) demoScene->EquipItem(itemPath);
}

void DemoSceneItem::OnClickMat() {
    if (demoScene && !matAddress.empty()) demoScene->EquipMaterial(matAddress, whatIsMat);
}

void DemoSceneAnim::OnClickPlayAnim() {
    if (demoScene) demoScene->PlayAnim(animName, anim);
}

void LightRotation::Start() {
    // Update composes every turn with this rotation rather than with the current one, so rounding
    // errors do not build up from frame to frame.
    start_ = transform().localRotation;
}

void LightRotation::Update() {
    // -360 degrees about the local z axis every kTurnSeconds, at constant speed, without end,
    // from the start rotation (never read back as angles, which lose an axis at a right angle).
    elapsed_ = std::fmod(elapsed_ + engine::Time::deltaTime, kTurnSeconds);
    // Two seconds into the eight-second turn the angle is -360 * 0.25 = -90 degrees. The wrap by
    // fmod causes no jump, because a full turn ends where it began. Multiplying on the right makes
    // the turn local to the start rotation.
    transform().localRotation =
        start_ * engine::Quat::AngleAxis(-360 * (elapsed_ / kTurnSeconds), {0, 0, 1});
}

// [SECTION] Binding

void DemoScene::BindLayout(GameObject& root) {
    // A missing node gives null instead of an error, so a layout may leave parts out; the code
    // using the bound fields tests them for that reason.
    auto find = [&root](const std::string& path) -> GameObject* {
        engine::Transform* t = root.transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    cardTemplate = find("Pages/CardTemplate");
    // The number in the node name is the page index used everywhere else: Page_0 to Page_7 match
    // itemsBySlot, Page_8 is kFacePage and Page_9 is kSkinPage.
    for (int page = 0; page < kPages; ++page) {
        itemUIHolder[size_t(page)] = find(engine::Str("Pages/Page_", page));
        itemContent[size_t(page)] = find(engine::Str("Pages/Page_", page, "/Content"));
    }
    auto field = [&find](const char* path) -> engine::InputField* {
        GameObject* node = find(path);
        return node ? node->GetComponent<engine::InputField>() : nullptr;
    };
    tmpInput = field("Controls/NameField");
    inputTmp = field("Controls/ModelField");
    idleAnimIndex = field("Controls/IdleField");
    engine::Ref<DemoScene> self(this);
    // Turns a member function into an action without arguments that can be hooked to a button.
    auto call = [self](void (DemoScene::*op)()) {
        return [self, op] {
            if (self) (self.get()->*op)();
        };
    };
    if (GameObject* b = find("Controls/EquipButton")) Hook(*b, call(&DemoScene::EquipItemByName));
    if (GameObject* b = find("Controls/SkinButton")) Hook(*b, call(&DemoScene::EquipSkin));
    if (GameObject* b = find("Controls/FaceButton")) Hook(*b, call(&DemoScene::EquipEmotion));
    if (GameObject* b = find("Controls/ModelButton"))
        Hook(*b, call(&DemoScene::OnClickChangeModel));
    if (GameObject* pages = find("PageDropDown")) {
        // The option's position is passed on as the page index, so the options have to stand in
        // page order.
        if (auto* dropdown = pages->GetComponent<engine::Dropdown>())
            dropdown->onValueChanged.Add([self](int page) {
                if (self) self->OnChangeItem(page);
            });
    }
    // The animation buttons name their state: "Win 3" plays as a win, "CatWalk 2" as a walk.
    if (GameObject* anims = find("Anims")) {
        for (engine::Transform* child : anims->transform().children()) {
            auto* button = child->gameObject().AddComponent<DemoSceneAnim>();
            button->demoScene = this;
            button->animName = child->gameObject().name;
            const std::string& n = button->animName;
            // rfind with position 0 can match only at the start, so this is a prefix test. Names
            // with neither prefix count as "Idle".
            button->anim = n.rfind("Win", 0) == 0       ? "Win"
                           : n.rfind("CatWalk", 0) == 0 ? "Walk"
                                                        : "Idle";
            engine::Ref<DemoSceneAnim> anim(button);
            Hook(child->gameObject(), [anim] {
                if (anim) anim->OnClickPlayAnim();
            });
        }
    }
}

// [SECTION] Operations

void DemoScene::Start() {
    // The slot number doubles as the page number, which is why the item slots must stay on the
    // first eight pages.
    for (int slot = 0; slot < 8; ++slot)
        for (const ShowcaseItem& item : itemsBySlot[size_t(slot)])
            AddItemCard(slot, item);
    for (const ShowcaseMaterial& m : faceMat)
        AddMaterialCard(kFacePage, m, true);
    for (const ShowcaseMaterial& m : skinMat)
        AddMaterialCard(kSkinPage, m, false);
    // Comes last to hide whatever pages the layout left active and bring up page 0.
    OnChangeItem(0);
}

void DemoScene::AddItemCard(int page, const ShowcaseItem& item) {
    // A page without a content node simply gets no cards.
    if (!cardTemplate || !itemContent[size_t(page)]) return;
    GameObject* card = engine::Instantiate(*cardTemplate, &itemContent[size_t(page)]->transform());
    card->name = item.name;
    // Activated explicitly, so the template itself can stay hidden in the layout.
    card->SetActive(true);
    auto* control = card->AddComponent<DemoSceneItem>();
    control->demoScene = this;
    // For example "Hat/beach_straw_cap.prefab"; the label below shows "beach straw cap", but the
    // path keeps the underscores.
    control->itemPath = engine::Str(item.folder, "/", item.name, ".prefab");
    if (engine::Transform* icon = card->transform().Find("Icon")) {
        control->itemImage = icon->gameObject().GetComponent<engine::Image>();
        if (control->itemImage) control->itemImage->sprite = item.iconImg;
    }
    if (engine::Transform* label = card->transform().Find("Name")) {
        control->tmpName = label->gameObject().GetComponent<engine::Text>();
        if (control->tmpName) control->tmpName->text = ReadableName(item.name);
    }
    engine::Ref<DemoSceneItem> self(control);
    Hook(*card, [self] {
        if (self) self->OnClickItem();
    });
}

void DemoScene::AddMaterialCard(int page, const ShowcaseMaterial& mat, bool face) {
    if (!cardTemplate || !itemContent[size_t(page)]) return;
    GameObject* card = engine::Instantiate(*cardTemplate, &itemContent[size_t(page)]->transform());
    card->name = mat.name;
    card->SetActive(true);
    auto* control = card->AddComponent<DemoSceneItem>();
    control->demoScene = this;
    control->matAddress = mat.address;
    control->whatIsMat = face;
    if (engine::Transform* label = card->transform().Find("Name")) {
        control->tmpName = label->gameObject().GetComponent<engine::Text>();
        if (control->tmpName) control->tmpName->text = ReadableName(mat.name);
    }
    // The card's picture is the material's own colour.
    if (engine::Transform* icon = card->transform().Find("Icon")) {
        control->itemImage = icon->gameObject().GetComponent<engine::Image>();
        engine::Ref<engine::Image> image = control->itemImage;
        if (image) image->sprite = "Sprites/UI/icon_circle_white.png";
        // The circle keeps its own colour until the load completes, and for good if it yields no
        // material. The callback holds the image by Ref because the card may be gone by then.
        engine::Assets::LoadAsync<engine::Material>(mat.address)
            .Completed([image](const engine::AssetHandle<engine::Material>& h) {
                if (image && h.Result()) image->color = h.Result()->color;
            });
    }
    if (engine::Transform* button = card->transform().Find("MatButton")) {
        control->matBtn = &button->gameObject();
        control->matBtn->SetActive(true);
        engine::Ref<DemoSceneItem> self(control);
        Hook(button->gameObject(), [self] {
            if (self) self->OnClickMat();
        });
    }
}

void DemoScene::EquipItem(const std::string& itemPath) {
    // Text that is not a number cancels the whole equip instead of falling back to pose 0.
    std::optional<int> idle = TypedIndex(idleAnimIndex);
    if (!idle || !player) return;
    player->DemoSceneEquipItemByPath(itemPath, *idle);
}

void DemoScene::EquipItemByName() {
    const std::string name = TypedName(tmpInput);
    // The match is exact and uses the asset name with its underscores, not the card's label. The
    // loop does not stop at a hit, so each entry of that name is equipped in list order.
    for (const ShowcaseItem& item : allItems)
        if (item.name == name) EquipItem(engine::Str(item.folder, "/", item.name, ".prefab"));
}

void DemoScene::EquipSkin() {
    const std::string name = TypedName(tmpInput);
    // EquipEmotion searches the same list; the button pressed, not the entry, decides whether the
    // material goes to the skin or the face.
    for (const ShowcaseMaterial& m : allMatItems)
        if (m.name == name) EquipMaterial(m.address, false);
}

void DemoScene::EquipEmotion() {
    const std::string name = TypedName(tmpInput);
    for (const ShowcaseMaterial& m : allMatItems)
        if (m.name == name) EquipMaterial(m.address, true);
}

void DemoScene::EquipMaterial(const std::string& address, bool face) {
    engine::Ref<DemoScene> self(this);
    engine::Assets::LoadAsync<engine::Material>(address).Completed(
        [self, face](const engine::AssetHandle<engine::Material>& h) {
            if (!self || !h.Result()) return;
            // The cast drops const but copies nothing: the renderer shares the loaded material
            // object, so a change made through one renderer shows on every other user of it.
            auto material = std::const_pointer_cast<engine::Material>(h.Result());
            if (face) {
                if (self->playerFace) self->playerFace->material = material;
                return;
            }
            for (const engine::Ref<engine::MeshRenderer>& skin : self->playerSkin)
                if (skin) skin->material = material;
        });
}

void DemoScene::OnChangeItem(int page) {
    if (page < 0 || page >= kPages) return;
    // Hiding all pages first leaves at most one visible, whatever was shown before. An index out
    // of range has already returned, leaving the current page up.
    for (const engine::Ref<GameObject>& holder : itemUIHolder)
        if (holder) holder->SetActive(false);
    if (itemUIHolder[size_t(page)]) itemUIHolder[size_t(page)]->SetActive(true);
    shownPage_ = page;
}

void DemoScene::OnClickChangeModel() {
    std::optional<int> index = TypedIndex(inputTmp);
    if (!index || !allModelData || !player) return;
    // With five models the indexes 0 to 4 are accepted; an empty field means model 0.
    if (*index < 0 || *index >= static_cast<int>(allModelData->modelData.size())) {
        engine::LogWarning("DemoScene: no model ", *index);
        return;
    }
    player->CallEquipModel(allModelData->modelData[size_t(*index)]);
}

void DemoScene::PlayAnim(const std::string& animName, const std::string& anim) {
    if (player) player->PlayAnim(animName, anim);
}
