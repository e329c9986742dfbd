/*
 * Builds a second tree of game objects from a live one. CloneObject hands the root to Copy, which
 * makes the node, takes its tag and local transform, switches it off, passes its components to
 * CopyComponents and then calls itself for each child. CopyComponents picks a field-by-field
 * copier by component type. Only the fields named in a copier travel, so a field added to one of
 * these types keeps its default in the copy until its copier lists it too.
 */
#include "characters/clone.h"

#include <set>
#include <string>
#include <typeinfo>

#include "characters/item.h"
#include "characters/reactions.h"
#include "engine/anim/anim.h"
#include "engine/core/log.h"
#include "engine/particles/particles.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace characters_detail {
namespace {

void CopyItem(const Item& from, Item& to) {
    to._whatIsItem = from._whatIsItem;
    to.equipByMaterial = from.equipByMaterial;
    to.mat = from.mat;
    to.matAddress = from.matAddress;
    to.sessionScore = from.sessionScore;
    to.iconImg = from.iconImg;
    to.useInvisible = from.useInvisible;
    to.whereInvisibles = from.whereInvisibles;
}

void CopyRenderer(const MeshRenderer& from, MeshRenderer& to) {
    to.mesh = from.mesh;
    // Dressing never changes an item's own materials, so the copy shares them.
    to.material = from.material;
    to.castsBlobShadow = from.castsBlobShadow;
}

// The order of the tests matters: an override controller wins over the plain one, and the pending
// address counts only when neither is there yet. Speed and controller are all that is taken, so
// the copy does not continue the source's current pose or state. With no controller and no pending
// address the copy gets none.
void CopyAnimator(const Animator& from, Animator& to) {
    to.speed = from.speed;
    if (from.overrideController()) {
        to.SetController(from.overrideController());
    } else if (from.controller()) {
        to.SetController(from.controller());
    } else if (!from.pendingControllerAddress().empty()) {
        // The source's controller is still loading: the copy asks for the same one.
        to.SetController(from.pendingControllerAddress());
    }
}

// Takes the settings of the effect, not the particles in flight.
void CopyParticles(const ParticleSystem& from, ParticleSystem& to) {
    to.duration = from.duration;
    to.looping = from.looping;
    to.playOnAwake = from.playOnAwake;
    to.startLifetime = from.startLifetime;
    to.startSpeed = from.startSpeed;
    to.startSize = from.startSize;
    to.startColor = from.startColor;
    to.gravityModifier = from.gravityModifier;
    to.rateOverTime = from.rateOverTime;
    to.bursts = from.bursts;
    to.shape = from.shape;
    to.radius = from.radius;
    to.angle = from.angle;
    to.boxSize = from.boxSize;
    to.simulationSpace = from.simulationSpace;
    to.maxParticles = from.maxParticles;
    to.sizeOverLifetime = from.sizeOverLifetime;
    to.colorOverLifetime = from.colorOverLifetime;
}

// The interface pieces a pick picture is made of.
void CopyUINode(const UINode& from, UINode& to) {
    to.size = from.size;
    to.pivot = from.pivot;
    to.stretch = from.stretch;
}

void CopyImage(const Image& from, Image& to) {
    to.color = from.color;
    to.raycastTarget = from.raycastTarget;
    to.sprite = from.sprite;
    to.type = from.type;
    to.border = from.border;
    to.borderScale = from.borderScale;
    to.fillMethod = from.fillMethod;
    to.fillOrigin = from.fillOrigin;
    to.fillClockwise = from.fillClockwise;
    to.SetFillAmount(from.fillAmount());
}

void CopyText(const Text& from, Text& to) {
    to.color = from.color;
    to.raycastTarget = from.raycastTarget;
    to.text = from.text;
    to.fontSize = from.fontSize;
    to.minFontSize = from.minFontSize;
    to.align = from.align;
    to.wrap = from.wrap;
    to.bold = from.bold;
}

// Each dynamic_cast also matches types derived from the one it names, so a subclass of Item would
// come out as a plain Item. A branch for such a subclass has to stand before the branch of its
// base.
void CopyComponents(const GameObject& from, GameObject& to) {
    for (const auto& component : from.components()) {
        Component* c = component.get();
        if (!c->IsAlive()) continue;
        if (auto* item = dynamic_cast<const Item*>(c)) {
            CopyItem(*item, *to.AddComponent<Item>());
        } else if (auto* renderer = dynamic_cast<const MeshRenderer*>(c)) {
            CopyRenderer(*renderer, *to.AddComponent<MeshRenderer>());
        } else if (auto* animator = dynamic_cast<const Animator*>(c)) {
            CopyAnimator(*animator, *to.AddComponent<Animator>());
        } else if (auto* particles = dynamic_cast<const ParticleSystem*>(c)) {
            CopyParticles(*particles, *to.AddComponent<ParticleSystem>());
        } else if (auto* uiNode = dynamic_cast<const UINode*>(c)) {
            CopyUINode(*uiNode, *to.AddComponent<UINode>());
        } else if (auto* image = dynamic_cast<const Image*>(c)) {
            CopyImage(*image, *to.AddComponent<Image>());
        } else if (auto* text = dynamic_cast<const Text*>(c)) {
            CopyText(*text, *to.AddComponent<Text>());
        } else if (dynamic_cast<const UpArrow*>(c)) {
            to.AddComponent<UpArrow>();
        } else if (dynamic_cast<const FootParticleAutoPlay*>(c)) {
            to.AddComponent<FootParticleAutoPlay>();
        } else {
            // The set outlives the call, so the limit of one warning per type holds across all
            // clones of a run.
            static std::set<std::string> warned;
            if (warned.insert(typeid(*c).name()).second)
                LogWarning("CloneObject: a component of type ", typeid(*c).name(), " on \"",
                           from.name, "\" is not copied");
            // Nothing was added for this component, so the line after the chain must not run:
            // back() would be an earlier component, or the list would be empty.
            continue;
        }
        // Relies on AddComponent putting the new component at the end of the list.
        to.components().back()->SetEnabled(c->enabled());
    }
}

// Returns the copy switched off, whatever the source's flag, and leaves that flag to the caller.
// `parent` must not be `source` or a node below it, or the walk over the children would come upon
// the copy itself.
GameObject* Copy(const GameObject& source, Transform* parent) {
    GameObject* copy = GameObject::Create(source.name, parent);
    copy->tag = source.tag;
    Transform& t = copy->transform();
    t.localPosition = source.transform().localPosition;
    t.localRotation = source.transform().localRotation;
    t.localScale = source.transform().localScale;
    // Children below an inactive copy wake only when the whole tree is switched on.
    copy->SetActive(false);
    CopyComponents(source, *copy);
    for (Transform* child : source.transform().children()) {
        GameObject* childCopy = Copy(child->gameObject(), &t);
        childCopy->SetActive(child->gameObject().activeSelf());
    }
    return copy;
}

}  // namespace

// Reads the source's own flag, not that of its parents: a node that is on below a switched-off
// parent gives a copy that is on.
GameObject* CloneObject(const GameObject& source, Transform* parent) {
    GameObject* copy = Copy(source, parent);
    copy->SetActive(source.activeSelf());
    return copy;
}

}  // namespace characters_detail
