#include "characters/item.h"

#include "characters/reactions.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/str.h"
#include "engine/render/render.h"

using namespace engine;

Item::~Item() = default;

Component* Item::CopyTo(GameObject& target) const {
    auto* copy = target.AddComponent<Item>();
    copy->_whatIsItem = _whatIsItem;
    copy->equipByMaterial = equipByMaterial;
    copy->mat = mat;
    copy->matAddress = matAddress;
    copy->sessionScore = sessionScore;
    copy->iconImg = iconImg;
    copy->useInvisible = useInvisible;
    copy->whereInvisibles = whereInvisibles;
    return copy;
}

namespace {

// An asset address member: a string the address rule accepts, else one problem at its path.
bool ReadAddress(const FieldReader& r, std::string_view key, std::string& out) {
    if (!r.Has(key)) return true;
    FieldReader member = r.Member(key);
    std::string address;
    if (!member.Value(address)) return false;
    if (std::string fault = AddressFault(address); !fault.empty()) {
        member.Problem(Str("\"", address, "\" is not an asset address: ", fault));
        return false;
    }
    out = std::move(address);
    return true;
}

// Reading rule: the prefab's (prefab.h). The material starts loading only when every field
// read, since an entry with a bad field is not kept.
void ReadItem(Item& item, const FieldReader& r) {
    const int before = r.sink().count();
    r.Field("whatIsItem", item._whatIsItem);
    r.Field("equipByMaterial", item.equipByMaterial);
    ReadAddress(r, "mat", item.matAddress);
    ReadAddress(r, "iconImg", item.iconImg);
    r.Field("useInvisible", item.useInvisible);
    r.Field("whereInvisibles", item.whereInvisibles);
    if (r.sink().count() != before || item.matAddress.empty()) return;

    // The item may be gone by the time its material arrives.
    Ref<Item> self(&item);
    Assets::LoadAsync<Material>(item.matAddress).Completed([self](const AssetHandle<Material>& h) {
        // Every item of one address shares its material, as shared materials are meant to be.
        if (self && h.Result()) self->mat = std::const_pointer_cast<Material>(h.Result());
    });
}

}  // namespace

void RegisterCharacterComponents() {
    RegisterComponent<Item>("Item", ReadItem);
    RegisterComponent<UpArrow>("UpArrow");
    RegisterComponent<FootParticleAutoPlay>("FootParticleAutoPlay");
}

namespace {
// Before main, so that item prefabs read anywhere this library is linked.
[[maybe_unused]] const bool kRegistered = (RegisterCharacterComponents(), true);
}  // namespace
