/*
 * Places a respect-point total between the thresholds of two neighbouring rank records.
 * rank_progress_of does the subtraction once, and points_to_next and the two fills read its
 * result, each treating the top rank and an empty span before any division. rank_record serves
 * texts only and plays no part in the figures.
 */
#include "game/scripts/velmora2/rank_progress.hpp"

#include <algorithm>

namespace velmora2 {

LevelPtr rank_record(int level_id) {
    const auto& levels = LevelsDatabase();
    if (auto own = levels.get(level_id)) return own;
    // With 50 records, rank 60 takes record 50. The test against 1 comes first because a negative
    // id cast to size_t would look like a huge rank and wrongly get the last record.
    if (level_id > 1 && levels.size() > 0 && static_cast<std::size_t>(level_id) > levels.size())
        return levels.get(static_cast<int>(levels.size()));
    return nullptr;
}

std::string rank_name(int level_id) {
    auto record = rank_record(level_id);
    return record ? StringsDatabase().get(record->getNameKey()) : std::string();
}

std::optional<std::int64_t> rank_progress::points_to_next() const {
    if (top) return std::nullopt;
    return span - gained;
}

rank_progress rank_progress_of(int level_id, std::int64_t respect_points) {
    rank_progress r;
    r.level = level_id;
    r.respect_points = respect_points;
    // Only the rank's own record and the next one's give a span: a rank beyond the table is
    // the top, whatever record lends it its texts.
    auto current = LevelsDatabase().get(level_id);
    auto next = LevelsDatabase().get(level_id + 1);
    // The defaults stand here: top is true, gained and span are 0.
    if (!current || !next) return r;
    r.top = false;
    // With thresholds 100 and 300, a total of 150 gives gained 50 and span 200, so 150 points
    // remain and both fills are 0.25. A total of 350 gives gained 250: the ribbon answers 1.25,
    // the respect bar 1.
    r.gained = respect_points - current->getRespectPoints();
    r.span = next->getRespectPoints() - current->getRespectPoints();
    return r;
}

rank_progress rank_progress_of(const player& p) { return rank_progress_of(p.getLevel(), p.getRespectPoints()); }

double respect_bar_fill(const rank_progress& r) {
    if (r.top) return 1;
    if (r.span <= 0) return 0;
    return std::clamp(static_cast<double>(r.gained) / static_cast<double>(r.span), 0.0, 1.0);
}

double ribbon_fill(const rank_progress& r) {
    if (r.top || r.span <= 0) return 0;
    return static_cast<double>(r.gained) / static_cast<double>(r.span);
}

}  // namespace velmora2
