/*
 * Holds two fixed tables of common first names, one for men and one for women, and hands each out
 * as a read-only span over its static array. Every entry is plain lower-case ASCII with accents
 * already removed, so a caller has to fold a name the same way before comparing it. Because the
 * entries are kept in order, a caller can search a span with std::lower_bound or
 * std::binary_search on std::string_view. Neither function allocates or copies anything.
 */
#include "server/first_names.h"

#include <array>

namespace tarvo::server {
namespace {

// Sorted, so a lookup is a binary search. A name that both genders carry
// often (for example "darci", "juraci") is in neither list.
constexpr std::array<std::string_view, 176> kMale{
    "ademir", "adilson", "adriano", "agnaldo", "ailton", "alan", "alberto", "alessandro", "alex", "alexandre",
    "allan", "anderson", "andre", "anselmo", "antonio", "arthur", "artur", "augusto", "benedito", "benicio",
    "benjamin", "bernardo", "breno", "bruno", "caio", "carlos", "cesar", "cicero", "claudio", "cleber",
    "cristiano", "damiao", "daniel", "davi", "david", "denis", "diego", "diogo", "douglas", "edilson",
    "edivaldo", "edmilson", "edson", "eduardo", "elias", "emanuel", "emerson", "enzo", "erick", "erik",
    "everton", "fabiano", "fabio", "fabricio", "felipe", "fernando", "flavio", "francisco", "gabriel", "gean",
    "geraldo", "gilberto", "gilmar", "gilson", "guilherme", "gustavo", "heitor", "henrique", "hugo", "iago",
    "igor", "ivan", "jair", "jean", "jeferson", "jefferson", "joao", "joaquim", "joel", "jonas", "jonathan",
    "jorge", "jose", "josue", "juan", "juliano", "julio", "kaique", "kaua", "leandro", "leo", "leonardo",
    "leonel", "levi", "lorenzo", "lourenco", "luan", "lucas", "luciano", "luis", "luiz", "manoel", "manuel",
    "marcelo", "marcio", "marcos", "mario", "mateus", "matheus", "mauricio", "mauro", "miguel", "milton",
    "moises", "murilo", "natan", "nathan", "nelson", "nicolas", "noah", "orlando", "osvaldo", "otavio",
    "pablo", "patrick", "paulo", "pedro", "rafael", "raimundo", "raul", "ravi", "reginaldo", "reinaldo",
    "renan", "renato", "ricardo", "roberto", "robson", "rodrigo", "rogerio", "romulo", "ronaldo", "ruan",
    "rubens", "samuel", "sandro", "saulo", "sebastiao", "sergio", "severino", "silas", "silvio", "thales",
    "theo", "thiago", "tiago", "ulisses", "valdemir", "valdir", "valter", "vanderlei", "vicente", "victor",
    "vinicius", "vitor", "wagner", "waldir", "walter", "washington", "wellington", "wesley", "william",
    "wilson", "yago", "yuri", "zeca",
};

// Follows the same rules as kMale: folded, ordered and without duplicates, so spellings such as
// "giovana" and "giovanna" are separate entries. Adding a name means placing it where it belongs
// in the order and raising the array size to match.
constexpr std::array<std::string_view, 185> kFemale{
    "adriana", "agata", "agatha", "alana", "alessandra", "alice", "alicia", "aline", "amanda", "ana",
    "andreia", "angela", "antonia", "aparecida", "ariane", "barbara", "beatriz", "bianca", "bruna", "camila",
    "carla", "carolina", "cecilia", "celia", "clara", "claudia", "cleide", "cristiane", "cristina", "daiane",
    "daniela", "dayane", "debora", "denise", "diana", "dora", "edilene", "edna", "elaine", "eliana", "eliane",
    "elis", "elisa", "elisangela", "eloa", "elza", "emanuelly", "ester", "esther", "fabiana", "fatima",
    "fernanda", "flavia", "franciele", "francisca", "gabriela", "gilvania", "giovana", "giovanna", "gisele",
    "glaucia", "graca", "helena", "heloisa", "ines", "ingrid", "iracema", "irene", "isabel", "isabela",
    "ivana", "ivone", "janaina", "jaqueline", "jessica", "joana", "joice", "jordana", "josefa", "joyce",
    "julia", "juliana", "jussara", "kamila", "karina", "katia", "keila", "kelly", "kessia", "lais", "lara",
    "larissa", "laura", "lavinia", "leila", "leticia", "lidiane", "lilian", "livia", "lorena", "luana",
    "lucia", "luciana", "luiza", "lurdes", "luzia", "madalena", "maite", "manuela", "marcia", "maria",
    "mariana", "marina", "marlene", "marta", "melissa", "michele", "milena", "mirela", "miriam", "monica",
    "nadia", "natalia", "nathalia", "neide", "neusa", "nicole", "noemi", "olivia", "pamela", "patricia",
    "paula", "pietra", "priscila", "rafaela", "raimunda", "raquel", "rayane", "rebeca", "regina", "renata",
    "rita", "rosa", "rosana", "rosangela", "rose", "roseli", "rosimeire", "sabrina", "samara", "sandra",
    "sara", "sarah", "silvana", "simone", "sofia", "solange", "sonia", "sophia", "stefany", "stephanie",
    "suelen", "sueli", "tainara", "tais", "tamires", "tania", "tatiana", "teresa", "tereza", "terezinha",
    "thais", "thaynara", "valentina", "valeria", "vanessa", "vania", "vera", "vitoria", "viviane", "wanda",
    "yara", "yasmin", "zilda", "zuleide",
};

}  // namespace

// The span points into the static constexpr array, so it stays valid for the whole run of the
// program and can be kept or passed on without copying the names.
std::span<const std::string_view> male_first_names() { return {kMale.data(), kMale.size()}; }
// Returns the female table on the same terms as male_first_names: it is read-only and lives as
// long as the program.
std::span<const std::string_view> female_first_names() { return {kFemale.data(), kFemale.size()}; }

}  // namespace tarvo::server
