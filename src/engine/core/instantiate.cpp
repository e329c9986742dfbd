// Instantiate for live trees (object.h): the copy of a node is its own settings plus what each
// component's copy step adds.
#include <set>
#include <string>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {
namespace {

// The names of the component types left out of one copy, so each is warned about once.
using LeftOut = std::set<std::string>;

void CopyComponents(const GameObject& from, GameObject& to, LeftOut& leftOut) {
    for (const auto& component : from.components()) {
        const Component& c = *component;
        if (Component* copy = c.CopyTo(to)) {
            copy->SetEnabled(c.enabled());
        } else if (leftOut.insert(typeid(c).name()).second) {
            LogWarning("Instantiate: a component of type ", typeid(c).name(), " on \"", from.name,
                       "\" has no copy step and is left out");
        }
    }
}

GameObject* Copy(const GameObject& source, Transform* parent, LeftOut& leftOut) {
    GameObject* copy = GameObject::Create(source.name, parent);
    copy->tag = source.tag;
    Transform& t = copy->transform();
    t.localPosition = source.transform().localPosition;
    t.localRotation = source.transform().localRotation;
    t.localScale = source.transform().localScale;
    // Inactive while it is filled: the components wake only once the whole tree is in place.
    copy->SetActive(false);
    CopyComponents(source, *copy, leftOut);
    for (Transform* child : source.transform().children()) {
        GameObject* childCopy = Copy(child->gameObject(), &t, leftOut);
        childCopy->SetActive(child->gameObject().activeSelf());
    }
    return copy;
}

}  // namespace

GameObject* Instantiate(const GameObject& source, Transform* parent) {
    LeftOut leftOut;
    GameObject* copy = Copy(source, parent, leftOut);
    copy->SetActive(source.activeSelf());
    return copy;
}

}  // namespace engine
