// Standard output on POSIX is gathered and sent in as few writes as it takes.
#pragma once

void flush_output();
