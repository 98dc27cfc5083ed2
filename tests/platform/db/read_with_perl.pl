# Reads a dBASE table with Perl's XBase and prints its live records as JSON, text decoded from
# Windows-1252, numbers as numbers, dates as "yyyy-mm-dd", logicals as booleans, blanks as null.
# Usage: read_with_perl.pl TABLE.DBF
use strict;
use warnings;
use Encode qw(decode);
use JSON::PP;
use XBase;

my $table = XBase->new($ARGV[0]) or die XBase->errstr;
my @names = $table->field_names;
my @types = map { $table->field_type($_) } @names;
my @records;
for my $i (0 .. $table->last_record) {
    my ($deleted, @values) = $table->get_record($i);
    next if $deleted;
    my %record;
    for my $f (0 .. $#names) {
        my ($v, $t) = ($values[$f], $types[$f]);
        if ($t eq 'C') {
            $v = defined $v ? decode('cp1252', $v) : '';
            $v =~ s/\s+$//;
        } elsif (!defined $v) {
            $v = undef;
        } elsif ($t eq 'N' || $t eq 'F') {
            $v = $v + 0.0;
        } elsif ($t eq 'D') {
            $v = substr($v, 0, 4) . '-' . substr($v, 4, 2) . '-' . substr($v, 6, 2);
        } elsif ($t eq 'L') {
            $v = $v ? JSON::PP::true : JSON::PP::false;
        }
        $record{$names[$f]} = $v;
    }
    push @records, \%record;
}
print JSON::PP->new->utf8->canonical->encode(\@records);
