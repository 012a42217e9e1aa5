/* The least a terminfo program does to read one key: setupterm for the
   terminal's entry, the terminal's modes for one unechoed byte, one read,
   and the modes put back. bench.py counts its start-up beside PICKONE's. */
#include <curses.h>
#include <locale.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

int main(void)
{
    setlocale(LC_ALL, "");
    int error;
    if (setupterm(NULL, STDOUT_FILENO, &error) != OK)
        return 1;
    struct termios found, mode;
    if (tcgetattr(STDIN_FILENO, &found) != 0)
        return 1;
    mode = found;
    mode.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    unsigned char byte;
    ssize_t got = read(STDIN_FILENO, &byte, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &found);
    return got != 1;
}
