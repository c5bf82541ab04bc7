/*
 * Loads the premium features from their data file into one shared, ordered list and looks them up
 * by id or by class name. Each entry is checked field by field before a record is built from it,
 * and one bad entry empties the whole list. Lookups scan in list order and take the first match.
 * Loading rewrites the list in place, so a reference obtained earlier sees the new contents.
 */
#include "native/db/premium_features.hpp"

#include <cmath>
#include <memory>

#include "engine/core/service.hpp"
#include "native/db/databases.hpp"

namespace velmora2 {

namespace premium {

namespace {
FeaturesDatabaseImpl& store() { return engine::service<FeaturesDatabaseImpl>(); }
}  // namespace

PremiumFeaturePtr FeaturesDatabaseImpl::find(std::string_view id) const {
    for (const auto& f : features_)
        if (f->getId() == id) return f;
    return nullptr;
}

PremiumFeaturePtr FeaturesDatabaseImpl::find_class(std::string_view class_name) const {
    for (const auto& f : features_)
        if (f->getClass().getScopedName() == class_name) return f;
    return nullptr;
}

const FeaturesDatabaseImpl& FeaturesDatabase() { return store(); }

}  // namespace premium

namespace native {

namespace {

// The range test that makes the integer casts in the loader exact: 2.5 fails because its floor is
// 2, and NaN and infinity fail first. The bounds passed in fit the target types, 1e9 an int and
// 1e15 a 64-bit integer.
bool whole(const util::value& v, double low, double high) {
    if (!v.is_number()) return false;
    double d = v.as_number();
    return std::isfinite(d) && std::floor(d) == d && d >= low && d <= high;
}

}  // namespace

void load_premium_features(const std::filesystem::path& data_dir, std::vector<std::string>& errors) {
    auto& db = premium::store();
    db.features_.clear();
    auto file = data_dir / "premium_features.json";
    auto d = read_data_file(file);
    if (!d.ok()) {
        errors.push_back(d.error);
        return;
    }
    // Returns nothing, so "return fail(...)" both reports and leaves the loader. Clearing drops
    // the features accepted before the bad one.
    auto fail = [&](const std::string& what) {
        errors.push_back("native data file " + file.string() + ": " + what);
        db.features_.clear();
    };
    if (!d.value.get("features").is_table()) return fail("\"features\" is not a list");
    for (const auto& [k, v] : d.value.get("features").as_table()) {
        premium_feature_record r;
        const char* texts[] = {"id", "class", "title", "description", "splash"};
        for (const char* name : texts)
            if (!v.get(name).is_text()) return fail(std::string("every feature needs the text \"") + name + "\"");
        if (!whole(v.get("price"), 0, 1e15)) return fail("every feature needs a whole \"price\" from 0");
        if (!whole(v.get("required_level"), 1, 1e9)) return fail("every feature needs a whole \"required_level\" from 1");
        // These three may be absent, so nil passes the checks below, while a value of the wrong
        // kind is still an error.
        const auto& tag = v.get("tag");
        const auto& modifier = v.get("modifier");
        const auto& duration = v.get("duration");
        if (!tag.is_nil() && !tag.is_text()) return fail("a feature's \"tag\" is not a text");
        if (!modifier.is_nil() && !(modifier.is_number() && std::isfinite(modifier.as_number()) && modifier.as_number() >= 0))
            return fail("a feature's \"modifier\" is not a number from 0");
        if (!duration.is_nil() && !whole(duration, 0, 1e9)) return fail("a feature's \"duration\" is not whole seconds from 0");
        r.id = v.get("id").as_text();
        if (r.id.empty()) return fail("a feature's \"id\" is empty");
        r.class_name = v.get("class").as_text();
        r.title = v.get("title").as_text();
        r.description = v.get("description").as_text();
        r.splash = v.get("splash").as_text();
        r.price = static_cast<std::int64_t>(v.get("price").as_number());
        r.required_level = static_cast<int>(v.get("required_level").as_number());
        // The fallbacks stand in for absent fields only, since wrong kinds have already ended the
        // load.
        r.tag = tag.text_or("DEFAULT");
        r.modifier = modifier.number_or(0);
        r.duration = duration.number_or(0);
        db.features_.push_back(PremiumFeaturePtr(std::make_shared<const PremiumFeature>(std::move(r))));
    }
}

}  // namespace native
}  // namespace velmora2
