#!/usr/bin/env bash
# Installs clang and its runtime libraries (libFuzzer, the sanitizers) for `make fuzz`, when missing.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" clang libclang-rt-14-dev
