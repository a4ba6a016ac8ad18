#!/bin/sh
# Compiler launcher: ccache, except that a precompiled header being rebuilt first loses its old
# file. With the old .gch beside the header, ccache takes the header as already precompiled,
# keys the new build on the stale .gch and hands it back unchanged.
gch=""
prev=""
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then
    case "$arg" in *.gch) gch="$arg" ;; esac
  fi
  prev="$arg"
done
[ -n "$gch" ] && rm -f "$gch"
exec ccache "$@"
