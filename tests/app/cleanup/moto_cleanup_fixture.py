"""Makes one resource of every kind the AWS cleanup deletes in a local moto server through boto3,
or reports which of them are still there.

Usage: moto_cleanup_fixture.py ENDPOINT [check IDS_JSON | address | addresses]. Every client
targets ENDPOINT (a 127.0.0.1 address) with dummy credentials. Without an argument it prints the
ids it made as JSON; with "check", a JSON list of the kinds whose resource still exists; with
"address", one more address on nothing; with "addresses", every address there is."""
import json
import sys

import boto3

endpoint = sys.argv[1]
assert endpoint.startswith("http://127.0.0.1:"), endpoint
session = boto3.session.Session(aws_access_key_id="testing", aws_secret_access_key="testing", region_name="us-east-1")
ec2, elbv2, rds = (session.client(n, endpoint_url=endpoint) for n in ("ec2", "elbv2", "rds"))


def create():
    volume = ec2.create_volume(AvailabilityZone="us-east-1a", Size=20, VolumeType="gp3")["VolumeId"]
    snapshot = ec2.create_snapshot(VolumeId=volume)["SnapshotId"]
    address = ec2.allocate_address(Domain="vpc")["PublicIp"]
    # Address blocks of the mock's own in-memory network: records only, nothing connects to them.
    vpc = ec2.create_vpc(CidrBlock="10.0.0.0/16")["Vpc"]["VpcId"]
    subnet_a = ec2.create_subnet(VpcId=vpc, CidrBlock="10.0.1.0/24", AvailabilityZone="us-east-1a")["Subnet"]["SubnetId"]
    subnet_b = ec2.create_subnet(VpcId=vpc, CidrBlock="10.0.2.0/24", AvailabilityZone="us-east-1b")["Subnet"]["SubnetId"]
    nat_ip = ec2.allocate_address(Domain="vpc")["AllocationId"]
    nat = ec2.create_nat_gateway(SubnetId=subnet_a, AllocationId=nat_ip)["NatGateway"]["NatGatewayId"]
    instance = ec2.run_instances(ImageId="ami-12345678", MinCount=1, MaxCount=1)["Instances"][0]["InstanceId"]
    image = ec2.create_image(InstanceId=instance, Name="old-image")["ImageId"]
    # An address left on an instance that was stopped: released only after it is detached.
    parked = ec2.run_instances(ImageId="ami-12345678", MinCount=1, MaxCount=1)["Instances"][0]["InstanceId"]
    parked_address = ec2.allocate_address(Domain="vpc")
    ec2.associate_address(InstanceId=parked, AllocationId=parked_address["AllocationId"])
    ec2.stop_instances(InstanceIds=[parked])
    lb = elbv2.create_load_balancer(Name="quiet-lb", Subnets=[subnet_a, subnet_b])["LoadBalancers"][0]["LoadBalancerArn"]
    rds.create_db_instance(DBInstanceIdentifier="db-old", DBInstanceClass="db.t3.micro", Engine="postgres",
                           AllocatedStorage=20, MasterUsername="admin", MasterUserPassword="password123")
    rds.stop_db_instance(DBInstanceIdentifier="db-old")
    print(json.dumps({"volume": volume, "snapshot": snapshot, "address": address, "nat": nat, "image": image,
                      "lb": lb, "db": "db-old", "parked_address": parked_address["PublicIp"]}))


def check(ids):
    left = []
    if any(v["VolumeId"] == ids["volume"] for v in ec2.describe_volumes()["Volumes"]):
        left.append("volume")
    if any(s["SnapshotId"] == ids["snapshot"] for s in ec2.describe_snapshots(OwnerIds=["self"])["Snapshots"]):
        left.append("snapshot")
    for kind in ("address", "parked_address"):
        if any(a["PublicIp"] == ids[kind] for a in ec2.describe_addresses()["Addresses"]):
            left.append(kind)
    if any(n["NatGatewayId"] == ids["nat"] and n["State"] not in ("deleting", "deleted")
           for n in ec2.describe_nat_gateways()["NatGateways"]):
        left.append("nat")
    if any(i["ImageId"] == ids["image"] for i in ec2.describe_images(Owners=["self"])["Images"]):
        left.append("image")
    if any(lb["LoadBalancerArn"] == ids["lb"] for lb in elbv2.describe_load_balancers()["LoadBalancers"]):
        left.append("lb")
    if any(d["DBInstanceIdentifier"] == ids["db"] for d in rds.describe_db_instances()["DBInstances"]):
        left.append("db")
    print(json.dumps(left))


if len(sys.argv) > 2 and sys.argv[2] == "check":
    check(json.loads(sys.argv[3]))
elif len(sys.argv) > 2 and sys.argv[2] == "address":
    # One more address on nothing, for a cleanup run of its own.
    print(json.dumps(ec2.allocate_address(Domain="vpc")["PublicIp"]))
elif len(sys.argv) > 2 and sys.argv[2] == "addresses":
    print(json.dumps([a["PublicIp"] for a in ec2.describe_addresses()["Addresses"]]))
else:
    create()
