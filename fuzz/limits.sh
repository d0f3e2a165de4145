# limits.sh: sourced by run.sh and replay.sh, so that fuzzing and the replay
# of its inputs run under the same limits. A reader whose memory follows what
# an archive claims, not what it holds, passes these and is stopped.
fuzz_limits=(-rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=10)
