# Sourced by the build scripts from the checkout's top folder. ccache keys on paths relative
# to the checkout, so a second clone (or worktree) reuses what the first one cached; the
# sloppiness settings let it cache objects built with precompiled headers.
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
