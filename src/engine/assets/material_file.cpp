// Material documents: the ".mat" files of content, read into the renderer's Material.
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/str.h"
#include "engine/render/render.h"

namespace engine {

namespace {

using nlohmann::json;

bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

bool ReadColor(const json& doc, const char* key, Color& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    bool ok = it->is_array() && (it->size() == 3 || it->size() == 4);
    for (size_t i = 0; ok && i < it->size(); ++i)
        ok = (*it)[i].is_number();
    if (!ok) return Fail(error, Str(key, ": expected [r, g, b] or [r, g, b, a]"));
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
           it->size() == 4 ? (*it)[3].get<float>() : 1.0f};
    return true;
}

bool ReadString(const json& doc, const char* key, std::string& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_string()) return Fail(error, Str(key, ": expected a string"));
    out = it->get<std::string>();
    return true;
}

bool ReadFlag(const json& doc, const char* key, bool& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_boolean()) return Fail(error, Str(key, ": expected true or false"));
    out = it->get<bool>();
    return true;
}

}  // namespace

std::shared_ptr<Material> MaterialFromJson(std::string name, const json& doc, std::string& error) {
    if (!doc.is_object()) {
        Fail(error, "the document: expected an object");
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    material->name = std::move(name);
    if (!ReadString(doc, "name", material->name, error) ||
        !ReadColor(doc, "color", material->color, error) ||
        !ReadString(doc, "texture", material->texture, error) ||
        !ReadColor(doc, "emission", material->emission, error) ||
        !ReadFlag(doc, "transparent", material->transparent, error) ||
        !ReadFlag(doc, "invisible", material->invisible, error)) {
        return nullptr;
    }
    return material;
}

}  // namespace engine
