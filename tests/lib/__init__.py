"""What the end-to-end scripts in tests/ share. Nothing here is a test of
its own: ctest runs the scripts, and they import these (job_control is
started by posix_pickone.py as a session leader, as python3 -m
lib.job_control)."""
