# SPDX-FileCopyrightText: 2027 The Pelmora developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the class benches: a class's past filled in at once, on a bench's own database.
#   fill_history DATABASE PER_CHILD [OPERATION]
# gives every child of the class PER_CHILD drills three hours apart back from now, with one missed
# fact each, in one INSERT … SELECT over generate_series; OPERATION is an SQL expression of n, the
# drill's number (default 2, 九九). The oldest drills are filed first, so that the ids follow the
# drills' ends as a class's do (the windows read "the drills after the newest id seen"; ids in
# another order would have them read most of the past). The drills' triggers are left out for the fill
# (session_replication_role = replica: no notice for each of millions of rows, no foreign key
# checked row by row; the ids come from the same statement, so they hold); the statistics are
# gathered afterwards.
fill_history() {
  local database=$1 per_child=$2 operation=${3:-2}
  [ "$per_child" -gt 0 ] || return 0
  psql "$database" -q -v ON_ERROR_STOP=1 \
    -c "SET session_replication_role = replica" \
    -c "WITH filed AS (INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s, operation, level,
          duration_ms, score) SELECT gen_random_uuid(), child.id,
          (extract(epoch FROM now()) * 1000)::bigint - n::bigint * 10800000, 32400, $operation, n % 2,
          60000 + n % 5000, 99 FROM children AS child, generate_series(1, $per_child) AS n
          ORDER BY n DESC, child.id
          RETURNING id, child_id, operation)
        INSERT INTO missed_facts (drill_id, position, child_id, operation, left_number, top_number, result)
          SELECT id, 0, child_id, operation, CASE operation WHEN 1 THEN 17 ELSE 7 END, 8,
            CASE operation WHEN 0 THEN 15 WHEN 1 THEN 9 ELSE 56 END FROM filed" \
    -c "VACUUM ANALYZE" > /dev/null
}
