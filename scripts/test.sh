#!/usr/bin/env bash
# Sets up, builds (warnings as errors) and runs the whole test suite, with a throwaway
# PostgreSQL cluster for the tests of the PostgreSQL engine (stopped at the end, also on failure).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh release

pg_dir=$(mktemp -u -d "${TMPDIR:-/tmp}/ko-pg.XXXXXX")
# The run's own status survives the clean-up.
trap 'status=$?; bash "$root/scripts/pg-cluster.sh" stop "$pg_dir"; exit $status' EXIT
if ! KO_PG_CONNINFO=$(bash "$root/scripts/pg-cluster.sh" start "$pg_dir"); then
  echo "test: the PostgreSQL test cluster did not start" >&2
  exit 1
fi
export KO_PG_CONNINFO

cd build/release
ctest --output-on-failure -j"$(nproc)" --timeout 600
