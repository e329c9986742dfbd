// Material documents: the ".mat" files of content, read into the renderer's Material.
// Rule: a material with any member that does not read is refused whole, and the error names
// the first such member by its path; a half-read material would show the wrong colours.
#include <array>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/json_fields.h"
#include "engine/core/str.h"
#include "engine/render/render.h"

namespace engine {

namespace {

// [r, g, b] or [r, g, b, a]; alpha 1 when left out.
void ReadColor(const FieldReader& doc, std::string_view key, Color& out) {
    std::array<float, 4> rgba{out.r, out.g, out.b, 1.0f};
    if (doc.FieldNumbers(key, rgba, 3, "[r, g, b] or [r, g, b, a]") > 0)
        out = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

}  // namespace

std::shared_ptr<Material> MaterialFromJson(std::string name, const nlohmann::json& doc,
                                           std::string& error) {
    std::string first;
    FieldSink sink([&first](const FieldProblem& problem) {
        if (!first.empty()) return;
        first = problem.path.empty() ? Str("the document: ", problem.message)
                                     : Str(problem.path, ": ", problem.message);
    });
    FieldReader reader(doc, sink);
    if (!reader.ExpectObject()) {
        error = first;
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    material->name = std::move(name);
    reader.Field("name", material->name);
    ReadColor(reader, "color", material->color);
    reader.Field("texture", material->texture);
    ReadColor(reader, "emission", material->emission);
    reader.Field("transparent", material->transparent);
    reader.Field("invisible", material->invisible);
    if (sink.count() > 0) {
        error = first;
        return nullptr;
    }
    return material;
}

}  // namespace engine
