/* A plain program whose copies carry exported panel data in the tests. */
int main (void)
{
    return 0;
}
