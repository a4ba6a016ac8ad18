#!/bin/sh
# Compiler launcher: ccache, with precompiled headers cached too. GCC writes a different .gch
# on every compile (and names the checkout in it), and ccache keys every object built on a
# .gch by its bytes: a .gch compiled afresh would make all those objects miss, in every new
# build folder and clone. A .gch from the cache is the same bytes everywhere, so they hit.
# Our ccache settings skip the check that a header did not change during its compile (the
# .gch is always newer than the objects' compiles start); for the .gch itself that check stays
# on, so a header edited while its .gch compiles leaves no cache entry holding the old header.
# The old .gch goes first: beside the header, the compiler would otherwise take it as already
# precompiled.
gch=""
prev=""
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then
    case "$arg" in *.gch) gch="$arg" ;; esac
  fi
  prev="$arg"
done
if [ -n "$gch" ]; then
  rm -f "$gch"
  CCACHE_SLOPPINESS=pch_defines,time_macros exec ccache "$@"
fi
exec ccache "$@"
