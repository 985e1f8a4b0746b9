// The floor of start-up time: a static C++ program that does nothing.
int main()
{
    return 0;
}
